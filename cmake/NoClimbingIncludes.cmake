# Fails when a source includes a file by a path that passes by the include
# roots that keep each layer to what it may use:
# - a path that climbs out of its own folder (#include "../x.h");
# - outside a ui folder, a path into a ui folder beside the source
#   (#include "ui/x.h"): the compiler looks beside the including file before
#   it looks in the roots, so an engine source would reach its own folder's
#   windows, which no engine root holds.
#   cmake -DFOLDERS="<folder>;..." -P NoClimbingIncludes.cmake
set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources ${folder}/*.h ${folder}/*.cpp ${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    file(RELATIVE_PATH inside ${folder} ${source})
    if(NOT inside MATCHES "(^|/)ui/")
      file(STRINGS ${source} beside REGEX "^[ \t]*#[ \t]*include[ \t]*\"(\\./)*ui/")
      list(APPEND lines ${beside})
    endif()
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include climbs out of its folder or into the ui folder beside it "
                      "(name it from an include root instead):${found}")
endif()
