# The loop frame's own cost per iteration, with and without the break poll, on
# one thread and on all threads, for a body of a few arithmetic operations.
add_executable(bench_loopframe ${CMAKE_CURRENT_LIST_DIR}/bench_loopframe.cpp)
target_link_libraries(bench_loopframe PRIVATE support hostrt mexhost benchmark::benchmark
  OpenMP::OpenMP_CXX ${CMAKE_DL_LIBS})
