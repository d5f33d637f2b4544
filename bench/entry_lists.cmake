# Order entry's painted card lists (catalogue picker, goods step) over 5,000
# rows against reading the rows alone and against a widget per row.
add_executable(entry_lists_bench ${CMAKE_CURRENT_LIST_DIR}/entry_lists_bench.cpp)
vx_target_defaults(entry_lists_bench)
target_link_libraries(entry_lists_bench PRIVATE App)
