find_package(PkgConfig REQUIRED)
pkg_check_modules(REGION_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

game_test(test_region_detection
  SOURCES
    CountryDataTest.cpp
    CountryDetectionTest.cpp
    CountryDetectionTimingTest.cpp
    GeoServer.cpp
    ScreenCtrlTest.cpp
  DEPS region host_core game_resource_dir PkgConfig::REGION_HTTPLIB Threads::Threads)
