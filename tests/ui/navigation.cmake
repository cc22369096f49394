game_test(test_ui_navigation SOURCES EventSystemTest.cpp DEPS host_ui)
