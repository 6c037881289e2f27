# shadowcast: cost of the hit test per point-atom test on one thread (core
# kernel), wall time of whole calls on 1 and 8 threads with the parallel
# efficiency, and the peak memory of a call with 1e4 orientations, for a
# 10000-atom ion through the standalone host.
if(TARGET shadowcast_mex AND TARGET shadowcast_core)
  add_executable(bench_shadowcast ${CMAKE_CURRENT_LIST_DIR}/bench_shadowcast.cpp)
  target_link_libraries(bench_shadowcast PRIVATE shadowcast_core mexhost support hostrt
    benchmark::benchmark OpenMP::OpenMP_CXX ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_shadowcast PRIVATE MEX_DIR="${CMAKE_BINARY_DIR}/mex")
  add_dependencies(bench_shadowcast shadowcast_mex)
endif()
