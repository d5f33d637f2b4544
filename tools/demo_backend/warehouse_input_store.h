#pragma once

// The goods receipts' warehouse transactions the demo backend has been sent,
// kept for the next downloads.

#include <nlohmann/json.hpp>

namespace demo {

// Copies of the transactions received so far, in the order they came.
nlohmann::ordered_json receivedTransactions();

// Orders waiting for the warehouse, of several branches, created by `user`,
// with their lines; and the warehouses HN, HN2 and SG with their areas.
nlohmann::ordered_json warehousePendingOrders(const std::string &user);
nlohmann::ordered_json warehousePendingLines();
nlohmann::ordered_json stockWarehouses();
nlohmann::ordered_json stockWarehouseAreas();

} // namespace demo
