#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// Reports and staffing per day over a range of days ("yyyy-MM-dd") for one
// department or "Tất cả"; any of them may be unset.
class ProjectDailyView final : public QWidget {
    Q_OBJECT
public:
    ProjectDailyView(std::optional<QString> startDate, std::optional<QString> endDate,
        std::optional<QString> boPhan, QWidget *parent = nullptr);
    std::optional<QString> startDate() const { return m_startDate; }
    std::optional<QString> endDate() const { return m_endDate; }
    std::optional<QString> boPhan() const { return m_boPhan; }

private:
    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    std::optional<QString> m_boPhan;
};
