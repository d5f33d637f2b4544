# List screens of the project modules over 5,000 rows: first paint and one
# keystroke against reading the same rows from SQLite alone.
foreach(name projects_order_list_bench projects_report_list_bench)
  add_executable(${name} ${name}.cpp)
  vx_target_defaults(${name})
  target_link_libraries(${name} PRIVATE App)
endforeach()
