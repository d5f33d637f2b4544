# The staff KPI screen over 5,000 customers, 5,000 orders and 5,000 contacts:
# its open and its filter changes up to the paint, against reading the same
# rows from SQLite alone, and the memory it holds.
add_executable(kpi_screen_bench ${CMAKE_CURRENT_SOURCE_DIR}/kpi_screen_bench.cpp)
vx_target_defaults(kpi_screen_bench)
target_link_libraries(kpi_screen_bench PRIVATE App)
