# Stages the data the browser build packs beside its page: the scenes and a desktop build's
# resources, without that build's own files. Run as a script:
#   cmake -DSCENES=DIR -DRESOURCES=DIR -DOUT=DIR -P WebData.cmake
foreach(var SCENES RESOURCES OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WebData.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${RESOURCES}/game_resources.stamp")
  message(FATAL_ERROR "No built resources in ${RESOURCES}: the artwork, catalogues and glyph atlas come from a "
                      "desktop build (cmake --preset release && cmake --build --preset release --target "
                      "game_resources), or set GAME_WEB_RESOURCES; scripts/web.sh does both")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/scenes" "${OUT}/resources")
file(GLOB scenes "${SCENES}/*.json")
file(COPY ${scenes} DESTINATION "${OUT}/scenes")
file(COPY "${RESOURCES}/" DESTINATION "${OUT}/resources"
  PATTERN "CMakeFiles" EXCLUDE PATTERN "*.cmake" EXCLUDE PATTERN "*.stamp" EXCLUDE)
file(TOUCH "${OUT}/data.stamp")
