list(APPEND MODULE_SOURCES
  Canvas.cpp
  KeyboardInput.cpp
  PointerInput.cpp
  UiLayout.cpp
  UiLayoutComponents.cpp
)
