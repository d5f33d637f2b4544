# The hub's contact cards, sharing chips and stock sheet cards: open to first
# paint against reading their rows alone, the heap and the widgets each holds.
add_executable(hub_lists_bench ${CMAKE_CURRENT_LIST_DIR}/hub_lists_bench.cpp)
vx_target_defaults(hub_lists_bench)
target_link_libraries(hub_lists_bench PRIVATE App)
