# The summary picking slip's dialog over 5,000 lines: opening to its first
# paint, the memory it holds and its widgets.
add_executable(slip_dialog_bench ${CMAKE_CURRENT_SOURCE_DIR}/slip_dialog_bench.cpp)
vx_target_defaults(slip_dialog_bench)
target_link_libraries(slip_dialog_bench PRIVATE App)
