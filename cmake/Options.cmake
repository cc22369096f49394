# Warning and sanitizer settings shared by every target of the project.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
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
