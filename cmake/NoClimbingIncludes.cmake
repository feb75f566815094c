# Fails when a source includes a file by a path that climbs out of its own
# folder (#include "../x.h"): such a path passes by the include roots that
# keep each layer to what it may use.
#   cmake -DFOLDERS="<folder>;..." -P NoClimbingIncludes.cmake
set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources ${folder}/*.h ${folder}/*.cpp ${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include climbs out of its folder (name it from an include root instead):${found}")
endif()
