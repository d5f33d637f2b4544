# The work-report and work-plan tables over 5,000 rows: rows in hand to first
# paint, a filter change (a pick that redraws the report screen), each against
# reading the same rows from SQLite alone, the memory and widgets they hold,
# beside the item-per-cell tables they replaced.
add_executable(planning_tables_bench ${CMAKE_CURRENT_SOURCE_DIR}/planning_tables_bench.cpp)
vx_target_defaults(planning_tables_bench)
target_link_libraries(planning_tables_bench PRIVATE App)
