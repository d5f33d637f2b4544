# The news panel's feed of 5,000 posts: first paint and a scroll step against
# reading the same posts from SQLite, and the memory the panel holds.
add_executable(news_screen_bench ${CMAKE_CURRENT_SOURCE_DIR}/news_screen_bench.cpp)
vx_target_defaults(news_screen_bench)
target_link_libraries(news_screen_bench PRIVATE App)
