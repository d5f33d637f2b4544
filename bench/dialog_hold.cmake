# What one mouse move over a window covered by a dialog costs the program:
# the application's event filters see every event of every widget.
add_executable(dialog_hold_bench ${CMAKE_CURRENT_SOURCE_DIR}/dialog_hold_bench.cpp)
vx_target_defaults(dialog_hold_bench)
target_link_libraries(dialog_hold_bench PRIVATE App)
