list(APPEND MODULE_SOURCES
  CountryData.cpp
  CountryDetection.cpp
  GeoAnswer.cpp
  InvariantFloat.cpp
  RegionComponents.cpp
  ScreenCtrl.cpp
)
