# A cost-item dialog over 5,000 lines: opening and an edit press against reading the lines alone.
add_executable(contracts_cost_list_bench contracts_cost_list_bench.cpp)
vx_target_defaults(contracts_cost_list_bench)
target_link_libraries(contracts_cost_list_bench PRIVATE App)
# The approval screen over 5,000 days: opening and a filter change against reading the rows alone.
add_executable(attendance_approval_bench attendance_approval_bench.cpp)
vx_target_defaults(attendance_approval_bench)
target_link_libraries(attendance_approval_bench PRIVATE App)
# The leave request screen over 5,000 requests: opening and a filter change against reading the rows alone.
add_executable(attendance_requests_bench attendance_requests_bench.cpp)
vx_target_defaults(attendance_requests_bench)
target_link_libraries(attendance_requests_bench PRIVATE App)
