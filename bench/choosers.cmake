# The shared choosers over many entries: the searchable drop-down (5,000
# entries), the multi-select dialog (1,500 users) and the supply order's item
# picker in cards (5,000 items): open to first paint, a keystroke or a tick,
# each against reading the same rows from SQLite, the memory and the widgets.
add_executable(choosers_bench ${CMAKE_CURRENT_SOURCE_DIR}/choosers_bench.cpp)
vx_target_defaults(choosers_bench)
target_link_libraries(choosers_bench PRIVATE App)
