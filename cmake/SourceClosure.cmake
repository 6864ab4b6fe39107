# The source files a program's output depends on, found from a few root files by following their
# quoted #include lines (and each header's own .cpp beside it). A build step that runs a program
# depends on these instead of on the program's file, so relinking the program for an unrelated
# library change (an engine file it never includes) does not rerun the step.
#
# Every file found is a configure dependency: a new #include in one of them is seen at the next
# build.
function(beatsling_source_closure out)
  cmake_parse_arguments(arg "" "" "ROOTS;INCLUDE_DIRS" ${ARGN})
  set(todo ${arg_ROOTS})
  set(found)
  while(todo)
    list(POP_FRONT todo file)
    if(file IN_LIST found)
      continue()
    endif()
    list(APPEND found ${file})
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      foreach(base ${dir} ${arg_INCLUDE_DIRS})
        if(EXISTS ${base}/${name})
          get_filename_component(header ${base}/${name} REALPATH)
          list(APPEND todo ${header})
          string(REGEX REPLACE "\\.h$" ".cpp" body ${header})
          if(NOT body STREQUAL header AND EXISTS ${body})
            list(APPEND todo ${body})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(SORT found)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${found})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
