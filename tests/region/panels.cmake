game_test(test_region_panels
  SOURCES
    DisplayCountryTest.cpp
    LoadingIndicatorTest.cpp
    PlaceLocatorOnGlobeTest.cpp
    SingleGUIStyleTest.cpp
  DEPS region host_core game_resource_dir)
# Own executable: it replaces the global allocator.
game_test(test_region_panels_allocation SOURCES PanelAllocationTest.cpp DEPS region host_core game_resource_dir test_counting_allocator)
