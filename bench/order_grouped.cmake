# The grouped card view of the order lists over 5,000 stored orders: the
# loaded rows to first paint, a section of thousands opened, one search
# keystroke with it open, against reading the orders alone, and the memory
# and widgets the view holds (Release build).
add_executable(order_grouped_bench ${CMAKE_CURRENT_LIST_DIR}/order_grouped_bench.cpp)
vx_target_defaults(order_grouped_bench)
target_link_libraries(order_grouped_bench PRIVATE App)
