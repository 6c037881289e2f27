# Cost per atom per step of orbitsweep's three trajectory integrators (10, 1000 and
# 100000 atoms, one thread), and the step's small products through dgemm and loops.
if(TARGET orbitsweep_core)
  add_executable(bench_orbitsweep_kernels ${CMAKE_CURRENT_LIST_DIR}/bench_orbitsweep_kernels.cpp)
  # The standalone host supplies the host calls of the support library outside Octave.
  target_link_libraries(bench_orbitsweep_kernels PRIVATE orbitsweep_core mexhost support hostrt
    benchmark::benchmark ${BLAS_LIBRARIES} ${CMAKE_DL_LIBS})
  target_link_options(bench_orbitsweep_kernels PRIVATE -Wl,--no-as-needed)
endif()
