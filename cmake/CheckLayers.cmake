cmake_minimum_required(VERSION 3.25)

# Fails when a source includes a header from a layer above its own, or when code outside the
# OS layer includes an operating-system header or looks up user folders itself.
# Run as: cmake -DROOT=<source folder> -P CheckLayers.cmake (the target "check_layers" of every
# build does).
#
# Layers, lowest first: platform, qvtl, the engines (each may use the engines it links), then
# the editor's folders in the order of `app_folders` below. Tests and benchmarks may include
# anything.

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
  "engines/kivo|qvtl,platform"
  "ofxsandbox|engines/zelk,engines/ledra,qvtl,platform"
  "tools|engines/qvmedia,engines/ledra,qvtl,platform")

# The editor's folders, lowest first. A source of one of them may include headers of its own
# folder, of the folders before it, of the engines, qvtl/ and platform/. The exceptions: common/
# may include resources/, render/ may include only common/ among them, and the render client and
# the host server stand on the services (up to prerender/).
set(app_folders
  common resources # foundation
  widgets # shared widgets
  render projectio exporter prerender # services
  commands # edits
  inspector text timeline dazezov options dialogs # editing parts
  exportpanel media composition editors trimmer sequence viewer # panels
  shell # shell
  app) # start-up
set(app_rank_limit_render common)
set(app_rank_limit_renderclient prerender)
set(app_rank_limit_hostserver prerender)
set(rank 0)
foreach(folder IN LISTS app_folders)
  set(app_rank_${folder} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
set(app_rank_renderclient ${rank})
set(app_rank_hostserver ${rank})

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
        string(APPEND failures "  ${source}: ${line} (only platform/ may)\n")
      endif()
    endforeach()
  endif()
  string(REGEX MATCH "^[a-z]+" top "${source}")
  if(DEFINED app_rank_${top})
    # The highest folder this source may include from.
    if(DEFINED app_rank_limit_${top})
      set(limit ${app_rank_${app_rank_limit_${top}}})
    else()
      set(limit ${app_rank_${top}})
    endif()
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/[^\"]*\"")
        continue()
      endif()
      set(to ${CMAKE_MATCH_1})
      if(to STREQUAL top OR NOT DEFINED app_rank_${to})
        continue() # its own folder, or below the editor's folders (the engines, qvtl, platform)
      endif()
      set(up FALSE)
      if(app_rank_${to} GREATER limit)
        set(up TRUE)
      elseif(top STREQUAL "render" AND NOT to STREQUAL "common")
        set(up TRUE)
      endif()
      if(top STREQUAL "common" AND to STREQUAL "resources")
        set(up FALSE) # one layer: the foundation's resources
      endif()
      if(up)
        string(APPEND failures "  ${source}: ${line} (above ${top})\n")
      endif()
    endforeach()
    continue()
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
        string(APPEND failures "  ${source}: ${line} (above ${folder})\n")
      endif()
    endforeach()
    break() # the first matching rule is the folder's own
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that cross the layers:\n${failures}")
endif()
