list(APPEND MODULE_SOURCES
  Canvas.cpp
  PointerInput.cpp
  UiLayout.cpp
  UiLayoutComponents.cpp
)
