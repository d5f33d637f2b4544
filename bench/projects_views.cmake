# The uniform order lists over 5,000 rows: first paint against reading the
# same rows from SQLite alone, widgets and memory the screens hold.
add_executable(projects_views_bench projects_views_bench.cpp)
vx_target_defaults(projects_views_bench)
target_link_libraries(projects_views_bench PRIVATE App)
