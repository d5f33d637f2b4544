# The report map's zone dialog: a zone's positions with 5,000 (or 50,000)
# reports, from opening to the first paint, against reading them alone.
add_executable(map_zone_dialog_bench ${CMAKE_CURRENT_SOURCE_DIR}/map_zone_dialog_bench.cpp)
vx_target_defaults(map_zone_dialog_bench)
target_link_libraries(map_zone_dialog_bench PRIVATE App Qt6::Test)
