game_test(test_country_table SOURCES CountryTableTest.cpp DEPS region)
