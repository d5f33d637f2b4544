#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

// The reports the signed-in user filed for one project, from the local table.
class TaskHistoryTab final : public QWidget {
    Q_OBJECT
public:
    explicit TaskHistoryTab(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    bool isLoading() const { return m_isLoading; }
    QList<QVariantMap> records() const { return m_records; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> loadTaskHistory();
    void showRecords();

    QString m_boPhan;
    QList<QVariantMap> m_records;
    bool m_isLoading = false;
    QStackedLayout *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
};
