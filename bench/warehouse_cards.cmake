# The warehouse's other row lists (issue dialog's order lines, scan screen,
# a shelf's batches, the details dialog): open to first paint and a tap,
# against reading their rows alone, and the heap each holds (Release build).
add_executable(warehouse_cards_bench ${CMAKE_CURRENT_LIST_DIR}/warehouse_cards_bench.cpp)
vx_target_defaults(warehouse_cards_bench)
target_link_libraries(warehouse_cards_bench PRIVATE App)
