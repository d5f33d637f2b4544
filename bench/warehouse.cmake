# The warehouse's long lists (history, batch transfer, product search): load to
# first paint and per keystroke against reading their rows alone, and the heap
# each screen holds.
add_executable(warehouse_lists_bench ${CMAKE_CURRENT_LIST_DIR}/warehouse_lists_bench.cpp)
vx_target_defaults(warehouse_lists_bench)
target_link_libraries(warehouse_lists_bench PRIVATE App)
