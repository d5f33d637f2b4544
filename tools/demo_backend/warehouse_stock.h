#pragma once

// Every stock batch of the demo, one row per loHangID, for the run: the
// batches on the warehouse map's shelves, the northern branch's (warehouses
// HN and HN2, one product in both), and those the program received, issued
// from or moved. Each post changes its batch by id: an issue changes the
// quantities and dates, a move the location, so neither undoes the other.

#include <nlohmann/json.hpp>
#include <string>

namespace demo::stock {

using StockJson = nlohmann::ordered_json;

// Every batch, in the order first known.
StockJson batches();
// Seeds the store once (the map's batches come first); later calls do nothing.
void seed(StockJson mapBatches);
// A received batch: added, or replacing the row of its id.
void receive(const StockJson &batch);
// A batch posted after an issue: every field but the location replaces the
// row's; a batch the store does not hold is added.
void applyIssue(const StockJson &batch);
// Puts the batch on `location`; false when the store has no such batch.
bool move(const std::string &batch, const std::string &location);

} // namespace demo::stock
