# Writes the dynamic list of kovsolve: the symbols of the painter module
# (bin/kovpaint.so), which binds to kovsolve's engine when a batch run first
# paints. Only those are exported; exporting the whole engine made every
# start read thousands of symbol names.
#   cmake -DNM=nm -DMODULE=kovpaint.so -DOUT=list -P ExportList.cmake
execute_process(COMMAND ${NM} -D ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${MODULE}")
endif()
# Every name the module defines or needs: kovsolve's definition of a name the
# module also defines (an inline function's static, a template's data) stays
# the one both use.
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f ]* [A-Za-z] ([^@ ]+)")
    string(APPEND list "  ${CMAKE_MATCH_1};\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT}.new "${list}")
file(RENAME ${OUT}.new ${OUT})
