#pragma once

// The demo orders' statuses as the order actions leave them: the hub's next
// download of the orders shows them.

#include <string>

namespace demo {

// The status the order shows now: what an action set, else `base`; keeps
// `base` as the order's status until an action changes it.
std::string hotelOrderStatus(const std::string &number, const std::string &base);
// Whether a delete removed the order from the downloads.
bool hotelOrderDeleted(const std::string &number);

} // namespace demo
