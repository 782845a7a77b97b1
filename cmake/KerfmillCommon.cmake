# kerfmill_common: the one INTERFACE target that every Kerfmill target links.
# It carries the language standard, the warnings and the strict Qt flags.
add_library(kerfmill_common INTERFACE)
target_compile_features(kerfmill_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kerfmill_common INTERFACE
  -Wall -Wextra -Wshadow
  # Double-precision expressions keep their written order: no fused multiply-add.
  -ffp-contract=off)
if(KERFMILL_WERROR)
  target_compile_options(kerfmill_common INTERFACE -Werror)
endif()
target_compile_definitions(kerfmill_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)

# Stricter warnings for the program's own sources (the targets made from src/).
# Tests, benchmarks and fuzz targets are their own targets and go without them.
set(KERFMILL_SRC_WARNINGS -Wpedantic -Wconversion -Wsign-conversion -Wold-style-cast)
function(kerfmill_src_warnings)
  foreach(t IN LISTS ARGN)
    target_compile_options(${t} PRIVATE ${KERFMILL_SRC_WARNINGS})
  endforeach()
endfunction()

# Nothing deprecated up to the Qt version the build finds. Call once, after
# find_package(Qt6).
function(kerfmill_disable_deprecated_qt)
  math(EXPR version "(${Qt6_VERSION_MAJOR} << 16) | (${Qt6_VERSION_MINOR} << 8)" OUTPUT_FORMAT HEXADECIMAL)
  target_compile_definitions(kerfmill_common INTERFACE QT_DISABLE_DEPRECATED_UP_TO=${version})
endfunction()

if(KERFMILL_SANITIZE)
  target_compile_options(kerfmill_common INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kerfmill_common INTERFACE -fsanitize=address,undefined)
endif()

if(KERFMILL_TSAN)
  target_compile_options(kerfmill_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kerfmill_common INTERFACE -fsanitize=thread)
endif()

if(KERFMILL_FUZZ)
  # Coverage for the fuzzer in every library the targets link.
  target_compile_options(kerfmill_common INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(kerfmill_common INTERFACE -fsanitize=address,undefined)
endif()

# Fails the configuration when one of the given targets links QtWidgets,
# directly or through any library it links.
function(kerfmill_forbid_widgets)
  foreach(top IN LISTS ARGN)
    kerfmill_link_closure(${top} reached)
    foreach(t IN LISTS reached)
      if(t MATCHES "Widgets")
        message(FATAL_ERROR "${top} must not depend on QtWidgets (reached through ${t})")
      endif()
    endforeach()
  endforeach()
endfunction()

# Fails the configuration when one of the given targets links `forbidden`,
# directly or through any library it links.
# Usage: kerfmill_forbid_link(forbidden target...)
function(kerfmill_forbid_link forbidden)
  foreach(top IN LISTS ARGN)
    kerfmill_link_closure(${top} reached)
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "${top} must not depend on ${forbidden}")
    endif()
  endforeach()
endfunction()

# A GUI-free core library made of every .cpp directly in the calling folder;
# sub-folders (the window sources in gui/) are not part of it. The folder is
# remembered for kerfmill_check_core_includes. Usage: kerfmill_core_library(name LIBS...)
function(kerfmill_core_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kerfmill_common ${ARGN})
  kerfmill_src_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KERFMILL_CORE_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY KERFMILL_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Window sources of a core folder (src/naming, src/update) live in its gui/
# sub-folder, which the folder's core library leaves out. This adds every .cpp
# and .qrc found in src/<folder>/gui to kerfmill_gui; a folder without gui/
# adds nothing.
function(kerfmill_gui_sources folder)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/gui/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/gui/*.qrc)
  if(srcs)
    target_sources(kerfmill_gui PRIVATE ${srcs})
  endif()
endfunction()

# The link closure of `top`: `top` and every target or library name it links,
# directly or through the libraries it links (aliases resolved), in `out`.
function(kerfmill_link_closure top out)
  set(queue ${top})
  set(seen "")
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(TARGET ${t})
      get_target_property(aliased ${t} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${t} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND props LINK_LIBRARIES)
      endif()
      foreach(p IN LISTS props)
        get_target_property(libs ${t} ${p})
        if(libs)
          foreach(l IN LISTS libs)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            list(APPEND queue ${l})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Include check of the core folders, run as part of every build (target
# kerfmill_core_includes) and as the test "core_includes". Every include of
# every source under src/ is judged by the file it names as the compiler finds
# it (a quoted include next to the including file first, then in src/). It
# fails on an include with a ".." step anywhere, when a header or source
# directly in a core folder includes
#   - a QtWidgets header (<QWidget>, <QtWidgets/...>, any header name that
#     lives in QtWidgets' include folder and not in QtGui's or QtCore's),
#   - a window source (src/<folder>/gui/..., src/app, src/mainwindow, ...),
#   - a header of another core folder whose library it does not link;
# and when a window folder (src/mainwindow, src/preview, src/naming/gui,
# src/update/gui, the About window in src/app, and their sub-folders)
# includes another window's header (the main window may include the windows
# it opens), when src/ui includes a window, or when the rest of src/app
# includes a window or src/ui.
# Call once, after every core library and kerfmill_gui exist.
function(kerfmill_check_core_includes)
  get_property(libraries GLOBAL PROPERTY KERFMILL_CORE_LIBRARIES)
  set(config ${CMAKE_BINARY_DIR}/core-includes-config.cmake)
  set(text "")

  # QtWidgets' header names, found next to QtCore's include folder.
  set(qtRoot "")
  get_target_property(coreDirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(d IN LISTS coreDirs)
    if(d MATCHES "/QtCore$")
      get_filename_component(qtRoot ${d} DIRECTORY)
    endif()
  endforeach()
  set(widgetHeaders "")
  if(qtRoot AND IS_DIRECTORY ${qtRoot}/QtWidgets)
    file(GLOB widgetHeaders RELATIVE ${qtRoot}/QtWidgets ${qtRoot}/QtWidgets/*)
    file(GLOB otherHeaders RELATIVE ${qtRoot}/QtGui ${qtRoot}/QtGui/*)
    file(GLOB coreHeaders RELATIVE ${qtRoot}/QtCore ${qtRoot}/QtCore/*)
    list(REMOVE_ITEM widgetHeaders ${otherHeaders} ${coreHeaders})
  endif()
  string(APPEND text "set(widget_headers \"${widgetHeaders}\")\n")

  file(GLOB srcFolders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*)
  set(projectFolders "")
  foreach(f IN LISTS srcFolders)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${f})
      list(APPEND projectFolders ${f})
    endif()
  endforeach()
  string(APPEND text "set(project_folders \"${projectFolders}\")\n")

  set(coreFolders "")
  foreach(lib IN LISTS libraries)
    # Folders by their path below src/ ("naming/file"), so that a core
    # library in a sub-folder is checked, and included as, where it lives.
    get_target_property(dir ${lib} KERFMILL_FOLDER)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${dir})
    list(APPEND coreFolders ${folder})
    # A core folder may include its own headers and those of the core
    # libraries it links.
    kerfmill_link_closure(${lib} closure)
    set(allowed ${folder})
    foreach(t IN LISTS closure)
      if(t IN_LIST libraries)
        get_target_property(d ${t} KERFMILL_FOLDER)
        file(RELATIVE_PATH n ${PROJECT_SOURCE_DIR}/src ${d})
        list(APPEND allowed ${n})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    string(REPLACE "/" "_" key ${folder})
    string(APPEND text "set(allowed_${key} \"${allowed}\")\n")
  endforeach()
  # Every source under src/ is looked at.
  file(GLOB_RECURSE scanned CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  string(APPEND text "set(core_folders \"${coreFolders}\")\n")
  string(APPEND text "set(source_dir \"${PROJECT_SOURCE_DIR}/src\")\n")
  # Rewritten only when it changes, so that the check does not rerun after
  # every configure.
  file(WRITE ${config}.new "${text}")
  configure_file(${config}.new ${config} COPYONLY)

  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/core-includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${script} ${config} ${scanned}
    COMMENT "Checking the includes of the core folders and the windows"
    VERBATIM)
  add_custom_target(kerfmill_core_includes ALL DEPENDS ${stamp})
  if(KERFMILL_BUILD_TESTS)
    add_test(NAME core_includes COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${script})
    set_tests_properties(core_includes PROPERTIES LABELS core)
  endif()
endfunction()
