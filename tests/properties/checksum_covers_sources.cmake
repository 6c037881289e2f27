# Script mode (cmake -P): the properties record's checksum covers every source
# compiled into a module. A small tree with a module folder, module support and
# the run-time layer; the checksum written by the properties script must change
# when any file of the three folders changes, stay when only the test host
# (hostrt/standalone, never linked into a module) changes, and not depend on
# where the tree is.
#   SCRIPT  cmake/MexProperties.cmake
#   WORK    a scratch folder
if(NOT SCRIPT OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DSCRIPT=<MexProperties.cmake> -DWORK=<dir> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(REMOVE_RECURSE ${WORK})

function(make_tree root)
  file(WRITE ${root}/probe/probe.cpp "void probe(int x) { (void)x; }\n")
  file(WRITE ${root}/probe/probe.h "void probe(int x);\n")
  file(WRITE ${root}/support/arrays.cpp "int arrays;\n")
  file(WRITE ${root}/support/loop.h "inline int loop() { return 1; }\n")
  file(WRITE ${root}/hostrt/emlrt.cpp "int emlrt;\n")
  file(WRITE ${root}/hostrt/standalone/mexhost.cpp "int host;\n")
endfunction()

function(checksum root out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=probe_mex -DENTRY=probe
      -DDIR=${root}/probe -DROOT=${root} -DSHARED=support,hostrt -DOUT=${root}/gen.cpp
      -P ${SCRIPT}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the properties script failed in ${root}")
  endif()
  file(READ ${root}/gen.cpp text)
  # The checksum is the last argument of the generated call.
  if(NOT text MATCHES "\"([A-Za-z0-9+/]+)\"\\);")
    message(FATAL_ERROR "no checksum in ${root}/gen.cpp")
  endif()
  set(sum ${CMAKE_MATCH_1})
  string(LENGTH "${sum}" n)
  if(NOT n EQUAL 22)
    message(FATAL_ERROR "the checksum in ${root}/gen.cpp is not 22 characters: '${sum}'")
  endif()
  set(${out} ${sum} PARENT_SCOPE)
endfunction()

make_tree(${WORK}/a)
checksum(${WORK}/a base)

# file, whether a change of it must change the checksum
set(cases
  probe/probe.cpp 1
  probe/probe.h 1
  support/arrays.cpp 1
  support/loop.h 1
  hostrt/emlrt.cpp 1
  hostrt/standalone/mexhost.cpp 0)
set(failures "")
list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} file)
  list(GET cases ${j} covered)
  file(APPEND ${WORK}/a/${file} "/* changed */\n")
  checksum(${WORK}/a changed)
  if(covered AND changed STREQUAL base)
    string(APPEND failures "a change of ${file} leaves the checksum as it was\n")
  elseif(NOT covered AND NOT changed STREQUAL base)
    string(APPEND failures "a change of ${file} (not in the module) changes the checksum\n")
  endif()
  make_tree(${WORK}/a)
endforeach()

make_tree(${WORK}/elsewhere/b)
checksum(${WORK}/elsewhere/b moved)
if(NOT moved STREQUAL base)
  string(APPEND failures "the same tree in another place gives another checksum\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "checksum ${base} covers the module, module support and the run-time layer")
