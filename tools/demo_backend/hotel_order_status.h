#pragma once

// The demo orders' statuses as the order actions leave them: the hub's next
// download of the orders shows them.

#include <nlohmann/json.hpp>
#include <string>

namespace demo {

// The status the order shows now: what an action set, else `base`; keeps
// `base` as the order's status until an action changes it.
std::string hotelOrderStatus(const std::string &number, const std::string &base);
// Whether a delete removed the order from the downloads.
bool hotelOrderDeleted(const std::string &number);
// A posted order's own status (a post brings a deleted order back).
void setHotelOrderStatus(const std::string &number, const std::string &status);

// Orders and lines the wizards posted, which take the place of a demo order
// or line of the same number or id, and the demo's forecast and purchase
// orders; all under the download's keys.
bool hotelOrderUploaded(const std::string &number);
bool hotelOrderLineUploaded(const std::string &uid);
nlohmann::ordered_json moreHotelOrders();
nlohmann::ordered_json moreHotelOrderLines();

} // namespace demo
