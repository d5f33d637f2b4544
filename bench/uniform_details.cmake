# An order's line lists over 5,000 rows: the lines of one uniform order, the
# approvers' details of one, the supply order's removal chooser and its
# detail screen. From having
# the rows to the first paint against reading them alone, the heap each holds.
add_executable(uniform_details_bench ${CMAKE_CURRENT_LIST_DIR}/uniform_details_bench.cpp)
vx_target_defaults(uniform_details_bench)
target_link_libraries(uniform_details_bench PRIVATE App)
