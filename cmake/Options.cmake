# Warning and sanitizer settings shared by every target of the project.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
# Everywhere, not only where a library's pkg-config asks for it: a precompiled header is shared
# only between compiles that agree on the macros it tests, and -pthread defines one.
# The browser build has one thread (threads there need cross-origin isolation) and catches
# exceptions, which emscripten leaves off unless asked; libc++ 13 has the coroutine library
# only under std::experimental, which clang warns is going.
if(GAME_WEB)
  target_compile_options(game_options INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine)
  # Header-only libraries the sources include without a CMake target (utf8cpp).
  target_include_directories(game_options SYSTEM INTERFACE "${GAME_WEB_INCLUDE}")
  target_link_options(game_options INTERFACE -fexceptions)
else()
  target_compile_options(game_options INTERFACE -pthread)
  target_link_options(game_options INTERFACE -pthread)
endif()
# GCC collects its garbage each time its heap doubles, from 128 MiB on; the template-heavy sources
# here spend about 8% of their compile time in it. Collecting only past 1 GiB and a fivefold growth
# costs about a tenth more memory per compile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(game_options INTERFACE --param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()
if(GAME_WARNINGS_AS_ERRORS)
  target_compile_options(game_options INTERFACE -Werror)
endif()
if(GAME_SANITIZE)
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
endif()
if(GAME_FUZZ)
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
endif()

# The standard library and GLM take seconds to parse and nearly every source includes them: they
# are precompiled once, in game_pch, and the project's libraries reuse that. No header of the
# project's own, so that the build starts the other compiles soon and an edited header does not
# rebuild it.
# Builds without it (GAME_PCH=OFF: the fuzz and browser builds, and clang-tidy's) check that every
# source of the game includes what it uses.
option(GAME_PCH "Precompile the headers nearly every source includes" ON)
if(GAME_PCH)
  add_library(game_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
  target_link_libraries(game_pch PRIVATE game_options glm::glm nlohmann_json::nlohmann_json)
  set(GAME_PCH_HEADERS
    <algorithm> <array> <cmath> <coroutine> <cstdint> <filesystem> <functional> <map> <memory>
    <optional> <string> <string_view> <typeindex> <unordered_map> <utility> <variant> <vector>
    <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json_fwd.hpp>)
  target_precompile_headers(game_pch PRIVATE ${GAME_PCH_HEADERS})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    # ccache hashes the preprocessed text: it needs the header's marker in it.
    target_compile_options(game_options INTERFACE -fpch-preprocess)
  endif()
endif()

# game_library(NAME SOURCES ... DEPS ...): a static library of the project with the shared options.
function(game_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY GAME_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC game_options ${ARG_DEPS})
  if(GAME_PCH)
    target_precompile_headers(${name} REUSE_FROM game_pch)
  endif()
endfunction()
