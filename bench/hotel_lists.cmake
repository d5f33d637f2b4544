# The hub's list screens that moved to one model and a delegate: their open
# and keystroke times against reading the same rows alone (Release build).
add_executable(hub_user_picker_bench ${CMAKE_CURRENT_LIST_DIR}/hub_user_picker_bench.cpp)
vx_target_defaults(hub_user_picker_bench)
target_link_libraries(hub_user_picker_bench PRIVATE App)
