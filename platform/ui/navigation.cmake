list(APPEND MODULE_SOURCES
  BaseEventData.cpp
  EventSystem.cpp
  Image.cpp
  InputField.cpp
  Selectable.cpp
  UiNavigation.cpp
)
