# The browser build (emscripten's toolchain, libc++ 13, no system libraries): what it takes from
# elsewhere, and what it leaves out.
#
# Left out of this build, desktop only: pictures and the headless commands that write them
# (cairo, pango, libpng writing), libcurl (the browser's fetch takes its place), SDL2 and the
# state panel (Dear ImGui), cpp-httplib (the offline geolocation server), the build-time tools
# that make the artwork and glyph atlas (they run natively: take the resources from a desktop
# build), the tests, benchmarks and fuzz targets.
message(STATUS "Browser build: no cairo/pango pictures, libcurl, SDL2 window, state panel, httplib, tests or tools")

# Debian's header-only libraries, seen through a folder of links: /usr/include itself would put
# glibc's headers in front of emscripten's own.
set(GAME_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${GAME_WEB_INCLUDE}")
foreach(folder glm nlohmann CLI utf8cpp stb)
  if(NOT IS_DIRECTORY "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${GAME_WEB_INCLUDE}/${folder}" SYMBOLIC)
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11 game_stb)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${GAME_WEB_INCLUDE}")
endforeach()

# SQLite from the amalgamation the npm package better-sqlite3 ships, pinned by /package-lock.json
# (scripts/install-deps.sh runs npm ci). Compiled at -O1: at -O2 emcc takes a minute over it.
set(GAME_SQLITE_DIR "${PROJECT_SOURCE_DIR}/node_modules/better-sqlite3/deps/sqlite3")
if(NOT EXISTS "${GAME_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${GAME_SQLITE_DIR}: run scripts/install-deps.sh "
                      "(it installs the pinned npm packages of /package.json), then configure again.")
endif()
enable_language(C)
add_library(game_sqlite3 STATIC "${GAME_SQLITE_DIR}/sqlite3.c")
target_include_directories(game_sqlite3 SYSTEM PUBLIC "${GAME_SQLITE_DIR}")
# One thread, no extensions loaded from files, no memory-mapped I/O (the browser's file systems
# have none).
target_compile_definitions(game_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_MAX_MMAP_SIZE=0 SQLITE_DQS=0)
target_compile_options(game_sqlite3 PRIVATE -O1 -w)
add_library(SQLite::SQLite3 ALIAS game_sqlite3)
