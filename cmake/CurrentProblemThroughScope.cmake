# Fails when a source switches the current problem by assigning it: a switch
# goes through a TCurrentProblemScope, which makes the problem before it
# current again however the scope is left, and the one lasting switch (a
# document opened or started anew begins in its main program) is
# MakeMainProblemCurrent. ALLOWED names the files that define those two.
#   cmake -DFOLDERS="<folder>;..." -DALLOWED="<file>;..." -P CurrentProblemThroughScope.cmake
set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources ${folder}/*.h ${folder}/*.cpp)
  foreach(source IN LISTS sources)
    list(FIND ALLOWED ${source} allowed)
    if(allowed GREATER -1)
      continue()
    endif()
    # An assignment, or an alias or exchange through which one could be made.
    file(STRINGS ${source} lines REGEX
         "CurrentProblem[ \t]*=([^=]|$)|[^&]&[ \t]*Workspace\\.CurrentProblem|(swap|exchange)[ \t]*\\([^)]*CurrentProblem")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*//")
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The current problem is switched outside a TCurrentProblemScope "
                      "(make it one, or name the lasting switch MakeMainProblemCurrent):${found}")
endif()
