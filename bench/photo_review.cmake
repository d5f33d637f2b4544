# The supervisor's photo review at 5,000 photos, every section open, against
# reading them from SQLite alone, and the old widget path beside it.
add_executable(photo_review_bench ${CMAKE_CURRENT_SOURCE_DIR}/photo_review_bench.cpp)
vx_target_defaults(photo_review_bench)
target_link_libraries(photo_review_bench PRIVATE App)
