list(APPEND MODULE_SOURCES
  Button.cpp
  Text.cpp
  Toggle.cpp
  UiControls.cpp
  UiFieldCodecs.cpp
)
