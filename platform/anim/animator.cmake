list(APPEND MODULE_SOURCES
  Animator.cpp
  AnimComponents.cpp
)
