game_test(test_animator SOURCES AnimatorTest.cpp DEPS host_anim)
