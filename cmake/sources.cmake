# The project's own files, for the source checks (cmake/check_layers.cmake,
# cmake/check_temp_paths.cmake).
#
# skit_list_sources(<checkout> <out> [<pattern>...]): the files under the
# checkout's own folders that match a pattern (default: the C and C++
# sources), relative to it and sorted. Build trees (folders with a
# CMakeCache.txt) and hidden folders are not sources.
function(skit_list_sources root out)
  set(patterns ${ARGN})
  if(NOT patterns)
    set(patterns *.h *.hh *.hpp *.inl *.c *.cc *.cpp)
  endif()
  set(sources "")
  file(GLOB entries RELATIVE ${root} ${root}/*)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^\\." OR EXISTS ${root}/${entry}/CMakeCache.txt)
      continue()
    endif()
    if(IS_DIRECTORY ${root}/${entry})
      set(globs "")
      foreach(p IN LISTS patterns)
        list(APPEND globs ${root}/${entry}/${p})
      endforeach()
      file(GLOB_RECURSE found RELATIVE ${root} ${globs})
      list(APPEND sources ${found})
    else()
      foreach(p IN LISTS patterns)
        string(REPLACE "." "\\." regex "${p}")
        string(REPLACE "*" ".*" regex "${regex}")
        if(entry MATCHES "^${regex}$")
          list(APPEND sources ${entry})
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# skit_line_of(<checkout> <file> <text> <out>): the line of the first `text`
# in `file`, for a message (0 when it is not there).
function(skit_line_of root file text out)
  file(READ ${root}/${file} content)
  string(FIND "${content}" "${text}" at)
  set(line 0)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines line)
    math(EXPR line "${line} + 1")
  endif()
  set(${out} ${line} PARENT_SCOPE)
endfunction()
