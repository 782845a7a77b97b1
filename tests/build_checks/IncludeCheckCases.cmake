# Runs the include check on a planted source tree, one planted file a case,
# and checks its verdict. CONFIG is the build's check configuration; its
# folders and allowed includes are kept, only the source tree is replaced.
cmake_minimum_required(VERSION 3.25)

# file | include line | "refused" or "passes"
set(cases
  "preview/Planted.cpp|#include \"../mainwindow/MainWindow.h\"|refused"
  "preview/Planted.cpp|#include \"./../mainwindow/MainWindow.h\"|refused"
  "naming/gui/Planted.cpp|#include \"../../preview/dlgTestSession.h\"|refused"
  "ui/Planted.h|#include \"../preview/dlgZoomStart.h\"|refused"
  "session/Planted.cpp|#include \"../export/RegionWriter.h\"|refused"
  "preview/Planted.cpp|#include \"mainwindow/MainWindow.h\"|refused"
  "preview/Planted.cpp|#include \"ui/Workspace.h\"|passes"
  "mainwindow/Planted.cpp|#include \"preview/dlgTestSession.h\"|passes"
  "session/Planted.cpp|#include \"platform/ByteBuffer.h\"|passes")

set(failed "")
set(n 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  math(EXPR n "${n} + 1")
  set(tree ${WORK}/case${n})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/src/${file} "${line}\n")
  file(WRITE ${tree}/config.cmake "include(${CONFIG})\nset(source_dir \"${tree}/src\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCONFIG=${tree}/config.cmake -P ${CHECKER}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0)
    set(verdict passes)
  else()
    set(verdict refused)
    if(NOT err MATCHES "src/${file}: ")
      list(APPEND failed "${file} ${line}: refused without naming the file:\n${err}")
      continue()
    endif()
  endif()
  if(NOT verdict STREQUAL expected)
    list(APPEND failed "${file} ${line}: ${verdict}, expected ${expected}\n${err}")
  endif()
endforeach()

if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
