game_test(test_country_table SOURCES CountryTableTest.cpp CountryRowsTest.cpp DEPS region)
