# Reading local tables into records: the rows as maps, the records as they
# were read before and as the table operations read them now.
add_executable(record_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/record_read_bench.cpp)
vx_target_defaults(record_read_bench)
target_link_libraries(record_read_bench PRIVATE App)
