find_package(PkgConfig REQUIRED)
pkg_check_modules(REGION_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

game_test(test_region_detection
  SOURCES
    CountryDataTest.cpp
    CountryDetectionTest.cpp
    CountryDetectionTimingTest.cpp
    GeoAnswerTest.cpp
    GeoServer.cpp
    ScreenCtrlTest.cpp
  DEPS region host_core game_resource_dir PkgConfig::REGION_HTTPLIB Threads::Threads)

# Its own binary: it replaces the global allocator.
game_test(test_region_detection_allocation
  SOURCES DetectionAllocationTest.cpp GeoServer.cpp
  DEPS region host_core game_resource_dir PkgConfig::REGION_HTTPLIB Threads::Threads test_counting_allocator)
