# The user's order table over 5,000 stored orders: the loaded rows to first
# paint and one search keystroke to repaint, against reading the orders
# alone, and the memory and widgets the table holds (Release build).
add_executable(orders_rows_bench ${CMAKE_CURRENT_LIST_DIR}/orders_rows_bench.cpp)
vx_target_defaults(orders_rows_bench)
target_link_libraries(orders_rows_bench PRIVATE App)
