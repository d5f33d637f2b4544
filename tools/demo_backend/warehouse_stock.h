#pragma once

// Stock batches the program changed through its posts, kept for the run so
// the next download of the batch list shows them, and batches of the demo's
// northern branch (warehouses HN and HN2, one product in both) to issue from.

#include <nlohmann/json.hpp>

namespace demo::stock {

using StockJson = nlohmann::ordered_json;

// `batches` with every kept change applied, the branch batches added and
// every kept batch the list does not hold yet appended.
StockJson withKeptBatches(StockJson batches);
// Keeps a posted batch (its ten fields) under its loHangID.
void keep(const StockJson &batch);

} // namespace demo::stock
