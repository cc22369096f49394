# GoogleTest, GoogleMock, the JSON library and the host's World.h cost seconds to parse in every
# test source: they are precompiled once with the headers of game_pch, in this target, and every
# test executable reuses that. Reuse needs the same compile options, hence the same libraries here
# as in game_test.
if(GAME_PCH)
  add_library(test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
  target_include_directories(test_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_pch PRIVATE game_options glm::glm nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  target_precompile_headers(test_pch PRIVATE ${GAME_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
    <nlohmann/json.hpp> \"platform/core/World.h\")
endif()

# game_test(NAME [SERIAL] SOURCES ... DEPS ...): one GoogleTest executable registered with CTest;
# SERIAL ones run while no other test does (they count frames against the clock).
function(game_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE game_options test_support ${ARG_DEPS}
    nlohmann_json::nlohmann_json GTest::gtest GTest::gmock GTest::gtest_main)
  if(GAME_PCH)
    target_precompile_headers(${name} REUSE_FROM test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
