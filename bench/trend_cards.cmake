# The trend run's product cards: first paint of a long card list.
add_executable(trend_cards_bench trend_cards_bench.cpp)
vx_target_defaults(trend_cards_bench)
target_link_libraries(trend_cards_bench PRIVATE App)
