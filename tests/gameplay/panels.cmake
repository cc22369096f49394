game_test(test_gameplay_panels SOURCES GameplayPanelsTest.cpp DEPS gameplay host_core)
