list(APPEND MODULE_SOURCES
  AnimationPlayer.cpp
  AnimExtras.cpp
  SecondaryMotionBone.cpp
)
