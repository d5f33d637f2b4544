# The KPI detail tables and the warehouse dashboard's batch tables over 5,000
# rows: fitting columns and rows over every cell against the sampled fit.
add_executable(table_fit_bench ${CMAKE_CURRENT_SOURCE_DIR}/table_fit_bench.cpp)
vx_target_defaults(table_fit_bench)
target_link_libraries(table_fit_bench PRIVATE App)
