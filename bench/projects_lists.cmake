# The painted lists of the supervisor's and the work-request screens over
# 5,000 rows: first paint and memory against reading the same rows alone.
add_executable(projects_lists_bench projects_lists_bench.cpp)
vx_target_defaults(projects_lists_bench)
target_link_libraries(projects_lists_bench PRIVATE App)
