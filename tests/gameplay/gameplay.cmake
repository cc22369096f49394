game_test(test_gameplay
  SOURCES
    InputNavigatorTest.cpp
    LifeBarManagerTest.cpp
    MovementTest.cpp
    PlacementTest.cpp
  DEPS gameplay)
# Own executable: it replaces the global allocator to count allocations.
game_test(test_gameplay_allocation SOURCES FrameAllocationTest.cpp DEPS gameplay test_counting_allocator)
