list(APPEND MODULE_SOURCES
  AcceptButton.cpp
  BirthDateForm.cpp
  CalcularEdad.cpp
  ChangeAgeTo13.cpp
  ChangeAgeTo16.cpp
  ChangeSettings.cpp
  ConsentAges.cpp
  ConsentComponents.cpp
  ConsentMode.cpp
  ConsentRecord.cpp
  ConsentString.cpp
  ConsentToggle.cpp
  GameLinks.cpp
  NewOpenURL.cpp
  moregamesurl.cpp
  openurl.cpp
)
