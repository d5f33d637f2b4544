# The task report dialog's checklist of 5,000 tasks: the dialog opened up to
# its first paint against reading the same rows from SQLite alone, and the
# memory and widgets the dialog holds above the rows.
add_executable(task_report_list_bench ${CMAKE_CURRENT_SOURCE_DIR}/task_report_list_bench.cpp)
vx_target_defaults(task_report_list_bench)
target_link_libraries(task_report_list_bench PRIVATE App)
