# Cost of spintrace's force kernel per atom, both gas models, single thread.
if(TARGET spintrace_core)
  add_executable(bench_spintrace_kernels ${CMAKE_CURRENT_LIST_DIR}/bench_spintrace_kernels.cpp)
  # The standalone host supplies the host's print and matrix calls outside Octave.
  target_link_libraries(bench_spintrace_kernels PRIVATE spintrace_core mexhost support hostrt
    benchmark::benchmark ${CMAKE_DL_LIBS})
endif()
