#pragma once

#include <QVariantMap>
#include <QWidget>

// The contract editor's page. It reads its inputs from the route arguments:
// "contract" (the record, or null for a new contract), "isEdit", "username",
// "userRole", "currentPeriod", "nextPeriod" and "selectedPeriod". It closes
// with the result true after a successful save.
class HDMoiScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HDMoiScreen(QVariantMap arguments, QWidget *parent = nullptr);

    const QVariantMap &arguments() const { return m_arguments; }
    bool isEdit() const;

private:
    QVariantMap m_arguments;
};
