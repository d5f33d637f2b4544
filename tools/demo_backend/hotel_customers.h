#pragma once

// The hotel-supply customers and their contact persons: the demo's own and
// whatever the customer editor sent during the run, one row per uid (a later
// body replaces the row it names).

#include <nlohmann/json.hpp>
#include <string>

namespace demo::customers {

using CustomerJson = nlohmann::ordered_json;

CustomerJson list();
CustomerJson contacts();
// Keeps a customer or contact body under its uid; false when a create names
// a uid the run already holds.
bool keepCustomer(const CustomerJson &body, bool create);
bool keepContact(const CustomerJson &body, bool create);
// An order that names a listed customer (by `tenKhachHang` or
// `tenKhachHang2`) gets that customer's name, telephone, address and tax code
// wherever it has none.
void fillOrder(CustomerJson &order);
// The order's branch code rides in `thoiGianDatHang`; an order that holds a
// time there gets its creator's branch ("SG" for giamsat1, else "HN"), as
// the demo settings give each user one branch.
void fillBranch(CustomerJson &order);

} // namespace demo::customers
