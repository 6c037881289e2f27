# add_mex_module(<name> CORE <core library> EXPORTS <symbol>...)
# Builds <name>.mex, a shared object the host loads by dlopen. Only the listed
# symbols are exported (the version script makes every other symbol local), and internal references bind inside the module
# (-Bsymbolic), because the host loads modules with global binding and four modules
# export the same array routine names.
function(add_mex_module name)
  cmake_parse_arguments(M "" "" "SOURCES;CORE;EXPORTS" ${ARGN})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  set(body "{\n  global:\n")
  foreach(sym ${M_EXPORTS})
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local:\n    *;\n};\n")
  file(WRITE ${map} "${body}")
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/mex
    LINK_DEPENDS ${map})
  target_link_libraries(${name} PRIVATE ${M_CORE} support hostrt
    OpenMP::OpenMP_CXX ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES})
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,-Bsymbolic)
endfunction()

# add_unit_test(<name> SOURCES <files> LIBS <libraries>)
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # The standalone host comes after the run-time layer that calls it.
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main
    support hostrt mexhost OpenMP::OpenMP_CXX ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES} ${CMAKE_DL_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE MEX_DIR="${CMAKE_BINARY_DIR}/mex")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
