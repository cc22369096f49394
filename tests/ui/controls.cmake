game_test(test_ui_controls SOURCES ToggleTest.cpp ButtonTest.cpp DEPS host_ui)
