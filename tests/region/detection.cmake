game_test(test_region_detection
  SOURCES
    CountryDataTest.cpp
    CountryDetectionTest.cpp
    CountryDetectionTimingTest.cpp
    CountryFallbackTest.cpp
    GeoEndpointTest.cpp
    GeoAnswerTest.cpp
    GeoServer.cpp
    ScreenCtrlTest.cpp
  DEPS region host_core game_resource_dir test_loopback_server)

# Its own binary: it replaces the global allocator.
game_test(test_region_detection_allocation
  SOURCES DetectionAllocationTest.cpp GeoServer.cpp
  DEPS region host_core game_resource_dir test_loopback_server test_counting_allocator)
