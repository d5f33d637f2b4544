# The manager detail view's staff tabs over 5,000 workers: first paint of the
# staff list and of the staffing records against reading the same rows alone.
add_executable(manager_staff_bench manager_staff_bench.cpp)
vx_target_defaults(manager_staff_bench)
target_link_libraries(manager_staff_bench PRIVATE App)
