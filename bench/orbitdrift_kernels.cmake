# orbitdrift kernel throughput: a 1000-atom ion with moving atoms (two charge
# sites) and with every atom charged (the many-charge path), trajectories per
# second at 1, 8 and all threads, and the cost per atom per step of each kernel.
# Included by bench/CMakeLists.txt.
if(TARGET orbitdrift_core)
  add_executable(bench_orbitdrift_kernels ${CMAKE_CURRENT_LIST_DIR}/bench_orbitdrift_kernels.cpp)
  target_link_libraries(bench_orbitdrift_kernels PRIVATE orbitdrift_core support hostrt mexhost
    benchmark::benchmark OpenMP::OpenMP_CXX ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES}
    ${CMAKE_DL_LIBS})
  target_link_options(bench_orbitdrift_kernels PRIVATE -Wl,--no-as-needed)
endif()
