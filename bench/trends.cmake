# The trend screens' charts and lists against their magnitude and size.
add_executable(trend_chart_bench trend_chart_bench.cpp)
vx_target_defaults(trend_chart_bench)
target_link_libraries(trend_chart_bench PRIVATE App)

add_executable(trend_sales_lists_bench trend_sales_lists_bench.cpp)
vx_target_defaults(trend_sales_lists_bench)
target_link_libraries(trend_sales_lists_bench PRIVATE App)

add_executable(trend_xnk_lists_bench trend_xnk_lists_bench.cpp)
vx_target_defaults(trend_xnk_lists_bench)
target_link_libraries(trend_xnk_lists_bench PRIVATE App)
