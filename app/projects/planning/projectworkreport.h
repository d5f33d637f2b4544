#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// Work reports: own and shared reports, new reports, the work plan. The
// department (or "Tất cả") and the department code may be unset.
class ProjectWorkReport final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkReport(std::optional<QString> boPhan, std::optional<QString> departmentCode,
        QWidget *parent = nullptr);
    std::optional<QString> boPhan() const { return m_boPhan; }
    std::optional<QString> departmentCode() const { return m_departmentCode; }

private:
    std::optional<QString> m_boPhan;
    std::optional<QString> m_departmentCode;
};
