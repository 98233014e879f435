cmake_minimum_required(VERSION 3.25)

# Fails when a source includes a header from a layer above its own, or when code outside the
# OS layer includes an operating-system header or looks up user folders itself.
# Run as: cmake -DROOT=<source folder> -P CheckLayers.cmake (the target "check_layers" of every
# build does).
#
# Layers, lowest first: platform, qvtl, the engines (each may use the engines it links), then
# the app layer. Tests and benchmarks may include anything.

# "<folder>|<folders its headers may also come from, comma-separated>"
set(rules
  "platform|"
  "qvtl|platform"
  "engines/ledra/testing|engines/ledra,qvtl,platform"
  "engines/ledra|qvtl,platform"
  "engines/pyxa|engines/ledra,qvtl,platform"
  "engines/qvmedia|engines/ledra,qvtl,platform"
  "engines/tovel|engines/ledra,engines/qvmedia,qvtl,platform"
  "engines/glarn|engines/ledra,engines/qvmedia,engines/zelk,qvtl,platform"
  "engines/zelk|engines/ledra,qvtl,platform"
  "engines/kivo|qvtl,platform")

# Operating-system headers only platform/ may include.
set(os_headers_regex
    "#[ \t]*include[ \t]*<((unistd|strings|fcntl|signal|pwd|grp|dirent|dlfcn|poll|termios|spawn|semaphore|syslog)\\.h|(sys|X11|linux|arpa|netinet|xcb)/[^>]*|QStandardPaths)>")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|tests|bench|\\.git)/")

set(failures "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  if(NOT source MATCHES "^platform/")
    foreach(line IN LISTS includes)
      if(line MATCHES "${os_headers_regex}")
        string(APPEND failures "${source}: ${line} (only platform/ may)\n")
      endif()
    endforeach()
  endif()
  foreach(rule IN LISTS rules)
    string(REGEX REPLACE "[|,]" ";" allowed "${rule}")
    list(GET allowed 0 folder)
    if(NOT source MATCHES "^${folder}/")
      continue()
    endif()
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      if(NOT header MATCHES "/")
        continue() # a header next to the source
      endif()
      set(ok FALSE)
      foreach(a IN LISTS allowed)
        if(header MATCHES "^${a}/")
          set(ok TRUE)
        endif()
      endforeach()
      # engines/ledra/testing is a folder of its own: the data model may not include it.
      if(folder STREQUAL "engines/ledra" AND header MATCHES "^engines/ledra/testing/")
        set(ok FALSE)
      endif()
      if(NOT ok)
        string(APPEND failures "${source}: ${line} (above ${folder})\n")
      endif()
    endforeach()
    break() # the first matching rule is the folder's own
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that cross the layers:\n${failures}")
endif()
