# add_mex_module(<name> [SOURCES <files>] [CORE <core library>] EXPORTS <symbol>...
#                [ENTRY_SOURCE <file>] [NO_PROPERTIES])
# Builds <name>.mex, a shared object the host loads by dlopen. Only the listed
# symbols are exported (the version script makes every other symbol local), and internal references bind inside the module
# (-Bsymbolic), because the host loads modules with global binding and four modules
# export the same array routine names.
#
# Every module also exports emlrtMexFcnProperties, its properties record: a small
# source generated at build time from the module's values in support/properties
# (support_properties_<name>), the path of the entry's source file (ENTRY_SOURCE,
# else the file of the module's folder that defines the entry function, the name
# without "_mex") and a checksum of every source compiled into the module: its own
# folder, module support and the run-time layer (cmake/MexProperties.cmake).
# Test modules that are not one of the system's modules pass NO_PROPERTIES.
# A help text <name>.m in the module's source folder becomes <name>.m beside the
# module, followed by the function of MexHelpStub.m.in: Octave shows the text for
# `help <name>` while calls still reach <name>.mex, and a call reaches the .m
# (which raises an error saying how to build) only when the module is missing.
set(IONMOB_MEX_PROPERTIES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MexProperties.cmake)
set(IONMOB_MEX_HELP_STUB ${CMAKE_CURRENT_LIST_DIR}/MexHelpStub.m.in)

# Writes <build>/mex/<name>.m from the module's help text and the stub function.
function(write_mex_help name)
  set(text ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)
  if(NOT EXISTS ${text})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text} ${IONMOB_MEX_HELP_STUB})
  set(NAME ${name})
  string(REGEX REPLACE "_mex$" "" ENTRY ${name})
  file(RELATIVE_PATH SOURCE ${CMAKE_SOURCE_DIR} ${text})
  configure_file(${IONMOB_MEX_HELP_STUB} ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.m @ONLY)
  file(READ ${text} help)
  file(READ ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.m stub)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_help.m "${help}\n${stub}")
  # Copied only when it differs, so an unchanged help keeps its time stamp.
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/${name}_help.m ${CMAKE_BINARY_DIR}/mex/${name}.m COPYONLY)
endfunction()

# The folders compiled into every module beside its own (the static libraries
# support and hostrt; hostrt/standalone is the test host, never linked into one).
set(IONMOB_SHARED_SOURCE_DIRS ${CMAKE_SOURCE_DIR}/support ${CMAKE_SOURCE_DIR}/hostrt)

function(add_mex_module name)
  cmake_parse_arguments(M "NO_PROPERTIES" "ENTRY_SOURCE" "SOURCES;CORE;EXPORTS" ${ARGN})
  set(exports ${M_EXPORTS})
  set(sources ${M_SOURCES})
  if(NOT M_NO_PROPERTIES)
    string(REGEX REPLACE "_mex$" "" entry ${name})
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cpp)
    set(entry_source "")
    if(M_ENTRY_SOURCE)
      get_filename_component(entry_source ${M_ENTRY_SOURCE} ABSOLUTE)
    endif()
    set(module_files "")
    foreach(d ${CMAKE_CURRENT_SOURCE_DIR} ${IONMOB_SHARED_SOURCE_DIRS})
      file(GLOB files CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h ${d}/*.c ${d}/*.inc)
      list(APPEND module_files ${files})
    endforeach()
    string(REPLACE ";" "," shared "${IONMOB_SHARED_SOURCE_DIRS}")
    add_custom_command(OUTPUT ${generated}
      COMMAND ${CMAKE_COMMAND} -DMODULE=${name} -DENTRY=${entry}
        -DDIR=${CMAKE_CURRENT_SOURCE_DIR} -DROOT=${CMAKE_SOURCE_DIR} -DSHARED=${shared}
        -DSOURCE=${entry_source} -DOUT=${generated}
        -P ${IONMOB_MEX_PROPERTIES_SCRIPT}
      DEPENDS ${module_files} ${IONMOB_MEX_PROPERTIES_SCRIPT}
      COMMENT "Properties record of ${name}"
      VERBATIM)
    list(APPEND sources ${generated})
    list(APPEND exports emlrtMexFcnProperties)
  endif()
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  set(body "{\n  global:\n")
  foreach(sym ${exports})
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local:\n    *;\n};\n")
  file(WRITE ${map} "${body}")
  add_library(${name} MODULE ${sources})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/mex
    LINK_DEPENDS ${map})
  target_link_libraries(${name} PRIVATE ${M_CORE} support hostrt
    OpenMP::OpenMP_CXX ${LAPACKE_LIB} ${LAPACK_LIB} ${BLAS_LIBRARIES})
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,-Bsymbolic)
  write_mex_help(${name})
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
