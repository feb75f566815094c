# Fails when the code of a window layer names a class of a window layer above
# it. The include roots stop an include of a header above; a forward
# declaration passes by them, so the names are compared here: every class or
# struct a layer's headers define belongs to the lowest layer that defines it
# (a class of the same name local to a source of a lower layer counts as
# that layer's), and no layer below that one may name it outside a comment.
#   cmake -DSOURCE=<src folder> -DLAYERS="<folder>|<folder>;<folder>;..." -P NoUpwardUiNames.cmake
# LAYERS lists the layers bottom to top, the folders of one layer joined by |.
# The files of Layer whose names end in one of the Suffixes.
function(layer_files out layer)
  string(REPLACE "|" ";" folders "${layer}")
  set(files "")
  foreach(folder IN LISTS folders)
    foreach(suffix IN LISTS ARGN)
      file(GLOB found ${SOURCE}/${folder}/*${suffix})
      list(APPEND files ${found})
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The code of File without its line comments.
function(read_code out file)
  file(READ ${file} text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names of the classes File defines.
set(space "[ \t\r\n]")
function(defined_names out file)
  read_code(code ${file})
  string(REGEX MATCHALL "(class|struct)${space}+[A-Za-z_][A-Za-z0-9_]*(${space}+final)?${space}*[:{]"
         definitions "${code}")
  list(TRANSFORM definitions REPLACE "^(class|struct)${space}+([A-Za-z_][A-Za-z0-9_]*).*" "\\2")
  set(${out} ${definitions} PARENT_SCOPE)
endfunction()

# The owner of each name a header defines: its lowest layer; then lowered to
# the layer of a source that defines a class of that name for itself.
foreach(suffix .h .cpp)
  set(index 0)
  foreach(layer IN LISTS LAYERS)
    layer_files(files "${layer}" ${suffix})
    foreach(file IN LISTS files)
      defined_names(names ${file})
      foreach(name IN LISTS names)
        if(suffix STREQUAL ".h" AND NOT DEFINED owner_${name}
           OR DEFINED owner_${name} AND owner_${name} GREATER index)
          set(owner_${name} ${index})
          set(home_${name} ${file})
        endif()
      endforeach()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
endforeach()

set(found "")
set(index 0)
foreach(layer IN LISTS LAYERS)
  layer_files(files "${layer}" .h .cpp)
  foreach(file IN LISTS files)
    read_code(code ${file})
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${code}")
    list(REMOVE_DUPLICATES words)
    foreach(word IN LISTS words)
      if(DEFINED owner_${word} AND owner_${word} GREATER index)
        string(APPEND found "\n  ${file}: ${word} (${home_${word}})")
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()
if(found)
  message(FATAL_ERROR "A window layer names a class of a layer above it (move what needs it up, "
                      "or ask through an interface of the lower layer):${found}")
endif()
