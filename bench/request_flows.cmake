# The work-request flows' lists over 5,000 rows: the worker tick list and
# the job assignment cards of the confirmation, and the request detail's job
# cards, against reading their rows.
add_executable(request_flows_bench request_flows_bench.cpp)
vx_target_defaults(request_flows_bench)
target_link_libraries(request_flows_bench PRIVATE App)
