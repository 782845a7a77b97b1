# Runs the include check on a planted source tree, one planted file a case,
# and checks its verdict. CONFIG is the build's check configuration; its
# folders and allowed includes are kept, only the source tree is replaced.
# Each tree also holds, empty, the headers that the cases name, where the real
# tree has them, so that an include finds the file the compiler would.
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
  "session/Planted.cpp|#include \"platform/ByteBuffer.h\"|passes"
  # Named from the including file's own folder, as the compiler finds them.
  "app/Planted.cpp|#include \"dlgabout.h\"|refused"
  "app/Planted.cpp|#include \"./dlgabout.h\"|refused"
  "naming/Planted.cpp|#include \"gui/dlgSampleCD.h\"|refused"
  "update/Planted.cpp|#include \"gui/wndwUpdateMe.h\"|refused"
  "app/dlgabout.cpp|#include \"dlgabout.h\"|passes"
  "preview/Planted.cpp|#include \"dlgZoomStart.h\"|passes"
  "app/Planted.cpp|#include \"App.h\"|passes"
  # Folders that are no core, window, kit or application folder.
  "Planted.cpp|#include \"../src/mainwindow/MainWindow.h\"|refused"
  "Planted.cpp|#include \"./mainwindow/MainWindow.h\"|passes"
  "update/tool/Planted.cpp|#include \"../Scrambler.h\"|refused"
  # A sub-folder of a window belongs to that window.
  "mainwindow/parts/Planted.cpp|#include \"../MainWindow.h\"|refused"
  "preview/parts/Planted.cpp|#include \"../../mainwindow/MainWindow.h\"|refused"
  "preview/parts/Planted.cpp|#include \"mainwindow/MainWindow.h\"|refused"
  "mainwindow/parts/Planted.cpp|#include \"preview/dlgTestSession.h\"|passes")

# The headers the cases name, as the real tree has them.
set(headers
  app/App.h app/dlgabout.h mainwindow/MainWindow.h preview/dlgTestSession.h preview/dlgZoomStart.h
  naming/gui/dlgSampleCD.h update/gui/wndwUpdateMe.h update/Scrambler.h ui/Workspace.h platform/ByteBuffer.h
  export/RegionWriter.h)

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
  foreach(header IN LISTS headers)
    file(WRITE ${tree}/src/${header} "")
  endforeach()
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
