list(APPEND MODULE_SOURCES
  demo.cpp
  GameplayPanels.cpp
)
