# The director's statistic dialog and the time sheet's all-projects view over
# 5,000 rows: first paint against reading the same rows from SQLite alone,
# scrolling to the end, a tap, a tab change, a keystroke; widgets and memory.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(stat_and_sheets_bench ${CMAKE_CURRENT_SOURCE_DIR}/stat_and_sheets_bench.cpp)
vx_target_defaults(stat_and_sheets_bench)
target_link_libraries(stat_and_sheets_bench PRIVATE App Qt6::Test)
