# Warning and sanitizer settings shared by every target of the project.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
if(GAME_WARNINGS_AS_ERRORS)
  target_compile_options(game_options INTERFACE -Werror)
endif()
if(GAME_SANITIZE)
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
endif()

# game_library(NAME SOURCES ... DEPS ...): a static library of the project with the shared options.
function(game_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC game_options ${ARG_DEPS})
endfunction()

# game_module(NAME DEPS ... PARTS a.cmake b.cmake): a library whose source list is split over part
# files in the current folder; each part appends to MODULE_SOURCES. Missing parts are skipped.
macro(game_module name)
  cmake_parse_arguments(MOD "" "" "DEPS;PARTS;SOURCES" ${ARGN})
  set(MODULE_SOURCES ${MOD_SOURCES})
  foreach(part ${MOD_PARTS})
    include(${CMAKE_CURRENT_SOURCE_DIR}/${part} OPTIONAL)
  endforeach()
  if(MODULE_SOURCES)
    game_library(${name} SOURCES ${MODULE_SOURCES} DEPS ${MOD_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${MOD_DEPS})
  endif()
endmacro()
