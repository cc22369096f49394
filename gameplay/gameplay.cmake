list(APPEND MODULE_SOURCES
  GameController.cpp
)
