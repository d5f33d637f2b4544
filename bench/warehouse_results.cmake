# The bulk issue's result dialog over 5,000 + 5,000 lines, and the product
# search's free text over 5,000 batches, each against the old way.
add_executable(warehouse_results_bench ${CMAKE_CURRENT_SOURCE_DIR}/warehouse_results_bench.cpp)
vx_target_defaults(warehouse_results_bench)
target_link_libraries(warehouse_results_bench PRIVATE App)
