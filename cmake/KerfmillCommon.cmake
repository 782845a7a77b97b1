# kerfmill_common: the one INTERFACE target that every Kerfmill target links.
# It carries the language standard, the warnings and the strict Qt flags.
add_library(kerfmill_common INTERFACE)
target_compile_features(kerfmill_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kerfmill_common INTERFACE
  -Wall -Wextra
  # Double-precision expressions keep their written order: no fused multiply-add.
  -ffp-contract=off)
target_compile_definitions(kerfmill_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS)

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
    set(queue ${top})
    set(seen "")
    while(queue)
      list(POP_FRONT queue t)
      if(t IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${t})
      if(t MATCHES "Widgets")
        message(FATAL_ERROR "${top} must not depend on QtWidgets (reached through ${t})")
      endif()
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
  endforeach()
endfunction()

# A GUI-free core library made of every .cpp in the calling folder (sub-folder
# "gui" excluded). Usage: kerfmill_core_library(name LIBS...)
function(kerfmill_core_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kerfmill_common ${ARGN})
endfunction()

# Adds every .cpp and .qrc of src/<folder>/gui to the GUI library.
function(kerfmill_gui_sources folder)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/gui/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/gui/*.qrc)
  if(srcs)
    target_sources(kerfmill_gui PRIVATE ${srcs})
  endif()
endfunction()
