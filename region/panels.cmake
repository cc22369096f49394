list(APPEND MODULE_SOURCES
  DisplayCountry.cpp
  LoadingIndicator.cpp
  PlaceLocatorOnGlobe.cpp
  RegionPanels.cpp
  SingleGUIStyle.cpp
)
