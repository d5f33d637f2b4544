#pragma once

#include <vector>

namespace vx::data {

struct TableSchema {
    const char *name;
    const char *createSql;
};

// All 57 tables in creation order. The checklist is seeded after the table
// at index ChecklistSeedAfter (ChamCongVangNghiTca) has been created.
const std::vector<TableSchema> &schemaTables();
inline constexpr int ChecklistSeedAfter = 24;

} // namespace vx::data
