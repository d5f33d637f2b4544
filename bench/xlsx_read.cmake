# The XLSX reader on the program's own workbooks, on large ones within its
# bounds and on small files that unpack past them (made at run time).
pkg_check_modules(VX_BENCH_ZIP REQUIRED IMPORTED_TARGET libzip)
add_executable(xlsx_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/xlsx_read_bench.cpp)
vx_target_defaults(xlsx_read_bench)
target_include_directories(xlsx_read_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(xlsx_read_bench PRIVATE VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(xlsx_read_bench PRIVATE App PkgConfig::VX_BENCH_ZIP)
