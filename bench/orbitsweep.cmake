# orbitsweep engine throughput: a 1000-atom charged ion, 1 thread and all threads,
# static and balancing schedule. Included by bench/CMakeLists.txt.
if(TARGET orbitsweep_core)
  add_executable(bench_orbitsweep ${CMAKE_CURRENT_LIST_DIR}/bench_orbitsweep.cpp)
  target_link_libraries(bench_orbitsweep PRIVATE orbitsweep_core support hostrt mexhost
    benchmark::benchmark OpenMP::OpenMP_CXX ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES}
    ${CMAKE_DL_LIBS})
endif()
