# Writes the page of the libraries a program links, with their licences:
# every shared library the program names as needed (readelf), the Debian
# package that holds it (dpkg-query) and that package's copyright file, with
# the licence names it declares.
#
#   cmake -DPROGRAM=build/skitmaster -DOUT=.../StreamingAssets/licenses.html
#         -DTITLE=Skitmaster -P cmake/write_licenses.cmake
#
# A library whose package or copyright file cannot be found is still listed,
# with the licence left unknown.
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAM OR NOT OUT)
  message(FATAL_ERROR "write_licenses: PROGRAM and OUT are needed")
endif()
if(NOT TITLE)
  set(TITLE "This app")
endif()

function(html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "write_licenses: readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed_lines "${dynamic}")
set(libraries "")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${line}")
  list(APPEND libraries "${library}")
endforeach()
if(NOT libraries)
  message(FATAL_ERROR "write_licenses: ${PROGRAM} names no shared library")
endif()

# Where the loader finds each library.
find_program(LDD ldd)
set(ldd_output "")
if(LDD)
  execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE ldd_output ERROR_QUIET)
endif()
string(REPLACE "\n" ";" ldd_lines "${ldd_output}")
foreach(line IN LISTS ldd_lines)
  if(line MATCHES "^[ \t]*([^ \t]+) => ([^ \t]+)")
    set(where_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
find_program(DPKG_QUERY dpkg-query)

# Source package -> its libraries, in the order the program names them (the
# libraries of one source, such as FFmpeg's, share one copyright file).
set(sources "")
foreach(library IN LISTS libraries)
  set(package "")
  set(path "${where_${library}}")
  if(path AND DPKG_QUERY)
    file(REAL_PATH "${path}" real)
    foreach(candidate "${path}" "${real}")
      execute_process(COMMAND ${DPKG_QUERY} -S "${candidate}" OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE missing)
      if(NOT missing)
        string(REGEX REPLACE "^([^:,]+).*" "\\1" package "${owner}")
        string(STRIP "${package}" package)
        break()
      endif()
    endforeach()
  endif()
  set(source "")
  set(version "")
  if(package)
    execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package}|\${Version}" "${package}"
      OUTPUT_VARIABLE fields ERROR_QUIET)
    if(fields MATCHES "^([^|]+)\\|(.*)$")
      set(source "${CMAKE_MATCH_1}")
      set(version "${CMAKE_MATCH_2}")
    endif()
  else()
    set(package "unknown")
  endif()
  if(NOT source)
    set(source "${package}-${library}")
  endif()
  string(MAKE_C_IDENTIFIER "${source}" key)
  if(NOT source IN_LIST sources)
    list(APPEND sources "${source}")
    set(package_${key} "${package}")
    set(version_${key} "${version}")
  endif()
  list(APPEND libs_${key} "${library}")
endforeach()

set(body "")
set(index "")
foreach(source IN LISTS sources)
  string(MAKE_C_IDENTIFIER "${source}" key)
  set(package "${package_${key}}")
  set(version "${version_${key}}")
  list(JOIN libs_${key} ", " libs)
  set(name "${source}")
  set(licence "")
  set(others "")
  set(text "")
  set(copyright "/usr/share/doc/${package}/copyright")
  if(EXISTS "${copyright}")
    file(READ "${copyright}" text)
    string(REGEX MATCH "(^|\n)Upstream-Name:[ \t]*([^\n]+)" found "${text}")
    if(found)
      string(STRIP "${CMAKE_MATCH_2}" name)
    endif()
    # Machine-readable copyright files name each licence on a line of its
    # own; the one of the stanza "Files: *" is the library's own.
    string(FIND "${text}" "\nFiles: *\n" whole)
    if(whole GREATER -1)
      string(SUBSTRING "${text}" ${whole} -1 rest)
      if(rest MATCHES "\nLicense:[ \t]*([^\n]+)")
        string(STRIP "${CMAKE_MATCH_1}" licence)
      endif()
    endif()
    string(REGEX MATCHALL "(^|\n)License:[ \t]*[^\n]+" declared "${text}")
    foreach(line IN LISTS declared)
      string(REGEX REPLACE "^\n?License:[ \t]*" "" other "${line}")
      string(STRIP "${other}" other)
      if(other AND NOT other STREQUAL licence AND NOT other IN_LIST others)
        list(APPEND others "${other}")
      endif()
    endforeach()
    # Older files say it in words.
    if(NOT licence AND NOT others)
      string(REGEX REPLACE "[ \t\n]+" " " flat "${text}")
      foreach(pair "GCC RUNTIME LIBRARY EXCEPTION|GPL-3+ with the GCC Runtime Library Exception"
                   "GNU Lesser General Public License|LGPL-2.1+")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 phrase)
        list(GET pair 1 words)
        string(FIND "${flat}" "${phrase}" at)
        if(at GREATER -1 AND NOT licence)
          set(licence "${words}")
        endif()
      endforeach()
      if(NOT licence)
        set(licence "see the copyright file")
      endif()
    endif()
  endif()
  if(NOT licence AND others)
    list(POP_FRONT others licence)
  endif()
  if(NOT licence)
    set(licence "unknown")
  endif()
  list(JOIN others ", " others)
  html_escape(name "${name}")
  html_escape(licence "${licence}")
  html_escape(others "${others}")
  html_escape(libs "${libs}")
  html_escape(text "${text}")
  string(APPEND index "<li><a href=\"#${key}\">${name}</a>: <span class=\"licence\">${licence}</span></li>\n")
  string(APPEND body "<section id=\"${key}\">\n<h2>${name}</h2>\n")
  string(APPEND body "<p class=\"what\">Libraries: <code>${libs}</code><br>Package: <code>${package}</code> ${version}</p>\n")
  string(APPEND body "<p>Licence: <span class=\"licence\">${licence}</span></p>\n")
  if(others)
    string(APPEND body "<p>Parts under other licences: ${others}</p>\n")
  endif()
  if(text)
    string(APPEND body "<details><summary>Copyright and licence</summary><pre>${text}</pre></details>\n")
  endif()
  string(APPEND body "</section>\n")
endforeach()

html_escape(title "${TITLE}")
set(page "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}: licences</title>
<style>
body { font-family: sans-serif; margin: 2em auto; max-width: 50em; padding: 0 1em; color: #2a1446; background: #fff8ec; }
h1 { color: #e0652a; }
section { background: #fff; border-radius: 1em; padding: 0.5em 1.2em; margin: 1em 0; }
.licence { font-weight: bold; }
pre { white-space: pre-wrap; font-size: 0.8em; }
</style>
</head>
<body>
<h1>${title} is made with these libraries</h1>
<p>Thank you to everyone who wrote them. Each library's copyright and licence follow.</p>
<ul>
${index}</ul>
${body}</body>
</html>
")
# Unchanged pages are not rewritten.
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL page)
  get_filename_component(dir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${OUT}.tmp" "${page}")
  file(RENAME "${OUT}.tmp" "${OUT}")
endif()
