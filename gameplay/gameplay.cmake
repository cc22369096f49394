list(APPEND MODULE_SOURCES
  GameController.cpp
  GameplayComponents.cpp
  InputNavigator.cpp
  JoystickToEvents.cpp
  LifeBarManager.cpp
  Locomotion.cpp
  LocomotionPlayer.cpp
  LookAtCam.cpp
  locator.cpp
  switchhorse.cpp
)
