# List screens of the sweep over 5,000 rows: first paint (and a keystroke,
# where the screen has a search) against reading the same rows from SQLite
# alone, and the memory each screen holds.
add_executable(sweep_lists_bench ${CMAKE_CURRENT_SOURCE_DIR}/sweep_lists_bench.cpp)
vx_target_defaults(sweep_lists_bench)
target_link_libraries(sweep_lists_bench PRIVATE App)
