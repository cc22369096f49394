list(APPEND MODULE_SOURCES
  CountryData.cpp
  CountryDetection.cpp
  GeoAnswer.cpp
  GeoEndpoint.cpp
  InvariantFloat.cpp
  RegionComponents.cpp
  ScreenCtrl.cpp
)
