# `cmake --install <build> --prefix <prefix>` lays out a runnable installation:
#   <prefix>/bin/                          the programs
#   <prefix>/lib/zavora-dazezov/           the shared libraries (not the test doubles)
#   <prefix>/share/zavora-dazezov/<Name>/  the default data folders the editor looks for beside
#                                          its program when no machine setting names them
# Icons, style sheets, layouts, shortcut sets and translations are compiled into the libraries.

foreach(library kesp_platform kesp_qvtl kesp_ledra kesp_pyxa kesp_glarn kesp_tovel kesp_zelk kesp_qvmedia
                kesp_kivo ${ZD_UI_LAYERS})
  if(TARGET ${library})
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${library} LIBRARY DESTINATION ${ZD_INSTALL_LIBDIR})
    endif()
  endif()
endforeach()

# The plug-in, plug-in preset and texture folders start empty; installed content goes there.
foreach(folder Plugins PluginPresets Textures)
  install(DIRECTORY DESTINATION ${ZD_INSTALL_DATADIR}/${folder})
endforeach()
