#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// The work-plan calendar; the department code (the user type) chooses the
// default share list, none leaves it empty.
class ProjectPlan final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPlan(
        std::optional<QString> departmentCode = std::nullopt, QWidget *parent = nullptr);
    std::optional<QString> departmentCode() const { return m_departmentCode; }

private:
    std::optional<QString> m_departmentCode;
};
