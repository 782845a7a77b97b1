# Run with cmake -DCONFIG=<file> [-DSTAMP=<file>] -P CheckCoreIncludes.cmake.
# CONFIG (written by kerfmill_check_core_includes) sets core_folders (paths
# below src/, such as "naming/file"), allowed_<folder> (with "/" as "_"),
# project_folders, widget_headers and source_dir. Every #include line of every
# .h and .cpp file under src/ is looked at. Each project include is judged by
# the file it names as the compiler finds it: a quoted include in the
# including file's own folder first, then in src/; an include in angle
# brackets in src/ only. The files directly in a core folder, in a window
# folder (and its sub-folders), in src/ui and in src/app are held to the rules
# below; an include with a ".." step is refused everywhere. Each offending line
# is listed and the run fails. On success STAMP is touched.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(failures "")
# A ".." step would name a header past the rules below ("../mainwindow/x.h"
# is read as a path of its own, not as "mainwindow/x.h"): project headers are
# named from src/, so no include takes one.
set(parent_step "(^|/)\\.\\.(/|$)")
set(parent_step_why "an include with a \"..\" step (headers are named from src/, as folder/header)")

# The include `path` of a line of `file`, written in quotes when `quoted`, as
# the path below src/ of the file the compiler takes for it: the one next to
# `file` when there is one (quoted includes only), else the one in src/,
# whether or not it exists (a Qt or system header is judged by its name).
function(resolved_include file path quoted out)
  get_filename_component(here ${file} DIRECTORY)
  set(found "${source_dir}/${path}")
  if(quoted AND EXISTS "${here}/${path}" AND NOT IS_DIRECTORY "${here}/${path}")
    set(found "${here}/${path}")
  endif()
  cmake_path(NORMAL_PATH found)
  cmake_path(RELATIVE_PATH found BASE_DIRECTORY ${source_dir})
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The includes of `file`: for each line, the path as written, "|", "q" for a
# quoted include or "a" for one in angle brackets, "|" and the resolved path.
function(includes_of file out)
  set(found "")
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(path ${CMAKE_MATCH_2})
    set(quoted FALSE)
    set(kind a)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
      set(kind q)
    endif()
    resolved_include(${file} ${path} ${quoted} target)
    list(APPEND found "${path}|${kind}|${target}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# `path` as a failure names it: as written, and the file it resolves to when
# that reads otherwise.
function(shown_include path target out)
  if(target STREQUAL path)
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "${path} (src/${target})" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE all_files ${source_dir}/*.h ${source_dir}/*.cpp)

# Everywhere: no ".." step.
foreach(file IN LISTS all_files)
  includes_of(${file} includes)
  foreach(entry IN LISTS includes)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 path)
    if(path MATCHES "${parent_step}")
      file(RELATIVE_PATH shown ${source_dir}/.. ${file})
      list(APPEND failures "${shown}: #include ${path}: ${parent_step_why}")
    endif()
  endforeach()
endforeach()

# The core folders.
foreach(folder IN LISTS core_folders)
  string(REPLACE "/" "_" key ${folder})
  file(GLOB files ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    includes_of(${file} includes)
    foreach(entry IN LISTS includes)
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 path)
      list(GET fields 2 target)
      set(why "")
      get_filename_component(dir ${target} DIRECTORY)
      if(path MATCHES "${parent_step}")
        # Said above.
      elseif(path MATCHES "^Qt[A-Za-z]*Widgets(/|$)")
        set(why "a QtWidgets header")
      elseif(NOT path MATCHES "/" AND path IN_LIST widget_headers)
        set(why "a QtWidgets header")
      elseif(dir IN_LIST core_folders)
        if(NOT dir IN_LIST allowed_${key})
          set(why "a header of src/${dir}, whose library the library of src/${folder} does not link")
        endif()
      elseif(target MATCHES "^([^/]+)/")
        set(top ${CMAKE_MATCH_1})
        if(top IN_LIST project_folders)
          if(NOT top IN_LIST core_folders)
            set(why "a window header (src/${top} is not core)")
          elseif(target MATCHES "^[^/]+/gui/")
            set(why "a window header (gui/ holds window sources)")
          else()
            set(why "a header of src/${dir}, which is no core library's folder")
          endif()
        endif()
      endif()
      if(why)
        file(RELATIVE_PATH shown ${source_dir}/.. ${file})
        shown_include(${path} ${target} named)
        list(APPEND failures "${shown}: #include ${named}: ${why}")
      endif()
    endforeach()
  endforeach()
endforeach()

# The window side. A window's folder (the main window, the preview windows,
# the naming and the update window, and the About window in src/app) includes
# the kit src/ui, src/app and the core, never another window's folder; only the
# main window, which opens the other windows, includes their headers. The kit
# and the rest of src/app include no window at all, and src/app stays below
# the kit (only its About window uses it). A sub-folder belongs to the window
# whose folder holds it, unless it is a core folder of its own.
# The window, if any, whose header `path` is.
function(window_of path out)
  set(w "")
  if(path MATCHES "^mainwindow/")
    set(w mainwindow)
  elseif(path MATCHES "^preview/[^/]+$")
    set(w preview)
  elseif(path MATCHES "^(naming|update)/gui/")
    set(w ${CMAKE_MATCH_1}/gui)
  elseif(path MATCHES "^app/dlgabout\\.h$")
    set(w app/dlgabout)
  endif()
  set(${out} "${w}" PARENT_SCOPE)
endfunction()
set(side_folders naming/gui update/gui mainwindow preview ui app)
foreach(file IN LISTS all_files)
  file(RELATIVE_PATH rel ${source_dir} ${file})
  get_filename_component(here ${rel} DIRECTORY)
  if(here IN_LIST core_folders)
    continue()
  endif()
  set(owner "")
  foreach(side IN LISTS side_folders)
    if(NOT owner AND (here STREQUAL side OR here MATCHES "^${side}/"))
      set(owner ${side})
    endif()
  endforeach()
  if(rel MATCHES "^app/dlgabout\\.")
    set(owner app/dlgabout)
  endif()
  if(NOT owner)
    continue()
  endif()
  includes_of(${file} includes)
  foreach(entry IN LISTS includes)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 path)
    list(GET fields 2 target)
    window_of(${target} included)
    set(why "")
    if(path MATCHES "${parent_step}")
      # Said above.
    elseif(owner STREQUAL "ui")
      if(included)
        set(why "a window header in the window kit (src/ui includes app and the core only)")
      endif()
    elseif(owner STREQUAL "app")
      if(included)
        set(why "a window header in the application object")
      elseif(target MATCHES "^ui/")
        set(why "a kit header in the application object (src/ui builds on src/app)")
      endif()
    elseif(included AND NOT included STREQUAL owner AND NOT owner STREQUAL "mainwindow")
      set(why "a header of the ${included} window in the ${owner} window (windows talk through the ports in src/ui)")
    endif()
    if(why)
      file(RELATIVE_PATH shown ${source_dir}/.. ${file})
      shown_include(${path} ${target} named)
      list(APPEND failures "${shown}: #include ${named}: ${why}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that the core folders, the windows, the kit and src/app must not have:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
