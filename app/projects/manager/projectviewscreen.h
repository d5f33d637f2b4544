#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// The manager's detail view of one day ("yyyy-MM-dd") for one department or
// "Tất cả"; either may be unset.
class ProjectViewScreen final : public QWidget {
    Q_OBJECT
public:
    ProjectViewScreen(
        std::optional<QString> date, std::optional<QString> boPhan, QWidget *parent = nullptr);
    std::optional<QString> date() const { return m_date; }
    std::optional<QString> boPhan() const { return m_boPhan; }

private:
    std::optional<QString> m_date;
    std::optional<QString> m_boPhan;
};
