# The editor's library: one shared library per layer, lowest first, each holding every
# .cpp/.h/.qrc/.ui of its folders (except the programs' main.cpp) and linked with --no-undefined
# on the layer below it, so that a call running up the layers fails the link as an include
# running up fails the layer check (cmake/CheckLayers.cmake keeps the same order). kesp_ui names
# the top one: a program or test that links it gets every layer.
set(ZD_UI_LAYERS kesp_common kesp_widgets kesp_services kesp_commands kesp_editing kesp_panels kesp_shell kesp_app)
set(ZD_UI_LAYER_kesp_common common resources)
set(ZD_UI_LAYER_kesp_widgets widgets)
set(ZD_UI_LAYER_kesp_services render projectio exporter prerender)
set(ZD_UI_LAYER_kesp_commands commands)
set(ZD_UI_LAYER_kesp_editing inspector text timeline dazezov options dialogs)
set(ZD_UI_LAYER_kesp_panels exportpanel media composition editors trimmer sequence viewer)
set(ZD_UI_LAYER_kesp_shell shell)
set(ZD_UI_LAYER_kesp_app app)

# A change inside a library relinks no program that links it: only its own link runs again.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

set(below "")
foreach(layer IN LISTS ZD_UI_LAYERS)
  set(sources "")
  foreach(folder IN LISTS ZD_UI_LAYER_${layer})
    file(GLOB_RECURSE part CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h
         ${PROJECT_SOURCE_DIR}/${folder}/*.qrc ${PROJECT_SOURCE_DIR}/${folder}/*.ui)
    list(APPEND sources ${part})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${layer} SHARED ${sources})
  target_compile_options(${layer} PRIVATE ${ZD_WARNINGS})
  target_link_options(${layer} PRIVATE ${ZD_SHARED_LINK_OPTIONS})
  target_include_directories(${layer} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${layer} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  if(below)
    target_link_libraries(${layer} PUBLIC ${below})
  else()
    target_link_libraries(${layer} PUBLIC
      Qt5::Core Qt5::Gui Qt5::Widgets Qt5::OpenGL Qt5::Xml Qt5::Network Qt5::Concurrent Qt5::Multimedia
      Qt5::WebEngineWidgets Qt5::WebChannel
      Boost::headers GLEW::GLEW OpenGL::GL LibArchive::LibArchive SQLite::SQLite3 Threads::Threads
      kesp_qvtl kesp_platform)
    foreach(engine kesp_ledra kesp_pyxa kesp_glarn kesp_tovel kesp_zelk kesp_qvmedia kesp_kivo)
      if(TARGET ${engine})
        target_link_libraries(${layer} PUBLIC ${engine})
      endif()
    endforeach()
  endif()
  set(below ${layer})
endforeach()

add_library(kesp_ui INTERFACE)
target_link_libraries(kesp_ui INTERFACE kesp_app)
# The start-up layer installs the document's service wiring when it is loaded: a program that
# links the editor keeps every layer, also one that calls nothing of the start-up itself.
target_link_options(kesp_ui INTERFACE LINKER:--no-as-needed)

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp)
  add_executable(ZavoraDazezov ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_compile_options(ZavoraDazezov PRIVATE ${ZD_WARNINGS})
  target_link_libraries(ZavoraDazezov PRIVATE kesp_ui)
  install(TARGETS ZavoraDazezov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The source tree is the last place a build that was never installed looks for its data folders.
# Only the one source that looks there gets the path, so that the other objects do not depend on
# where the tree was checked out.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/common/application/KespApplication.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS ZD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
