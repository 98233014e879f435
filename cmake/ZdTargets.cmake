# Helpers shared by every folder's CMakeLists.txt.

set(ZD_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Shared libraries resolve every symbol when they are linked: a library that uses code of one it
# does not link (a layer above its own) fails there, not in the program that happens to link both.
set(ZD_SHARED_LINK_OPTIONS LINKER:--no-undefined)

# zd_add_library(<name> [FOLDERS <sub-folders...>] [EXCLUDE <sub-folders...>] [LINK <libs...>])
# A shared library made of every .cpp/.h under the calling folder (or the given sub-folders),
# less the sub-folders listed after EXCLUDE. Every program, test and benchmark links it.
function(zd_add_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  if(ARG_FOLDERS)
    set(sources "")
    foreach(f IN LISTS ARG_FOLDERS)
      file(GLOB_RECURSE part CONFIGURE_DEPENDS
           ${CMAKE_CURRENT_SOURCE_DIR}/${f}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${f}/*.h)
      list(APPEND sources ${part})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(f IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${f}/")
  endforeach()
  if(NOT sources)
    # A folder whose first sources have not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARG_LINK)
      target_link_libraries(${name} INTERFACE ${ARG_LINK})
    endif()
    return()
  endif()
  add_library(${name} SHARED ${sources})
  target_compile_options(${name} PRIVATE ${ZD_WARNINGS})
  target_link_options(${name} PRIVATE ${ZD_SHARED_LINK_OPTIONS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
endfunction()
