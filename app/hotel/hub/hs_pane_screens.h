#pragma once

// The screens the hub shows in its right-hand pane that other parts of the
// hotel-supply module fill later: each has its real constructor and, for now,
// shows its title (and the user it acts for).

#include <QString>
#include <QWidget>

namespace vx::hotel {

// The signed-in user name as the session keeps it (empty when none).
QString credentialsUser();

// The title in the middle of a pane screen, and the acting user below it.
void fillPaneScreen(QWidget *screen, const QString &title, const QString &user = {});

} // namespace vx::hotel

#include "hotel/hub/hs_stat.h" // the business figures
#include "hotel/orders/order_list_screens.h" // the three order lists

// Warehouse receipt and issue, for the acting user (the stored user name when empty).
#include "hotel/warehouse/hs_kho.h"
using vx::warehouse::HSKhoScreen;

// Order look-up by code and delivery confirmation, for the acting user (the
// session's user when empty).
class HSScanScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSScanScreen(const QString &username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};
