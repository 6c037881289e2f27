# Wall time of a whole spintrace_mex call (70-atom ion, three-site gas model) on
# one thread and on all threads, through the standalone host.
if(TARGET spintrace_mex)
  add_executable(bench_spintrace ${CMAKE_CURRENT_LIST_DIR}/bench_spintrace.cpp)
  target_link_libraries(bench_spintrace PRIVATE mexhost benchmark::benchmark OpenMP::OpenMP_CXX
    ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES} ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_spintrace PRIVATE MEX_DIR="${CMAKE_BINARY_DIR}/mex")
  add_dependencies(bench_spintrace spintrace_mex)
endif()
