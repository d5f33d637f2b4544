#pragma once

// The screens the hub shows in its right-hand pane, from the other parts of
// the hotel-supply module.

#include <QString>
#include <QWidget>

namespace vx::hotel {

// The signed-in user name as the session keeps it (empty when none).
QString credentialsUser();

} // namespace vx::hotel

#include "hotel/hub/hs_stat.h" // the business figures
#include "hotel/orders/order_list_screens.h" // the three order lists

// Warehouse receipt and issue, for the acting user (the stored user name when empty).
#include "hotel/warehouse/hs_kho.h"
using vx::warehouse::HSKhoScreen;

// Order look-up by code and delivery confirmation.
#include "hotel/warehouse/hs_scan.h"
using vx::warehouse::HSScanScreen;
