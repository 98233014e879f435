# kesp_ui: every .cpp/.h/.qrc of the app-layer folders, except the programs' main.cpp.
set(ui_sources "")
foreach(folder IN LISTS ZD_UI_FOLDERS)
  file(GLOB_RECURSE part CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
  list(APPEND ui_sources ${part})
endforeach()
list(FILTER ui_sources EXCLUDE REGEX "/main\\.cpp$")

add_library(kesp_ui SHARED ${ui_sources})
target_compile_options(kesp_ui PRIVATE ${ZD_WARNINGS})
target_link_options(kesp_ui PRIVATE ${ZD_SHARED_LINK_OPTIONS})
target_include_directories(kesp_ui PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(kesp_ui PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
target_link_libraries(kesp_ui PUBLIC
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::OpenGL Qt5::Xml Qt5::Network Qt5::Concurrent Qt5::Multimedia
  Qt5::WebEngineWidgets Qt5::WebChannel
  Boost::headers GLEW::GLEW OpenGL::GL LibArchive::LibArchive SQLite::SQLite3 Threads::Threads
  kesp_qvtl kesp_platform)
foreach(engine kesp_ledra kesp_pyxa kesp_glarn kesp_tovel kesp_zelk kesp_qvmedia kesp_kivo)
  if(TARGET ${engine})
    target_link_libraries(kesp_ui PUBLIC ${engine})
  endif()
endforeach()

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
