list(APPEND MODULE_SOURCES
  AdsComponents.cpp
  LoadAds.cpp
  MyAdRequests.cpp
  MyGoogleAdmobManager.cpp
  admobscene.cpp
  showint.cpp
)
