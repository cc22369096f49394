game_test(test_gameplay_panels SOURCES GameplayPanelsTest.cpp DEPS gameplay host_core)
# Own executable: it replaces the global allocator.
game_test(test_gameplay_panels_allocation SOURCES PanelAllocationTest.cpp DEPS gameplay host_core test_counting_allocator)
