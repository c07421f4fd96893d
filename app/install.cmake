# What `cmake --install` adds beside the program, all named by the one application id: the desktop
# entry, the D-Bus service file that starts the program for it, the AppStream metainfo, the icons (written at build time from the picture the windows show),
# the man page and the licence. The version and release date of the project serve the metainfo and
# the man page.
set(ORRELIN_RELEASE_DATE 2026-12-16)
# The program names itself by it to the desktop (window grouping, the media controls' desktop entry).
target_compile_definitions(orrelin_app PUBLIC ORRELIN_APP_ID="${ORRELIN_APP_ID}")
set(install_sources ${CMAKE_CURRENT_LIST_DIR}/install)

add_executable(orrelin_write_icon ${install_sources}/WriteProgramIcon.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramPicture.cpp)
target_include_directories(orrelin_write_icon PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orrelin_write_icon PRIVATE Qt6::Gui)

set(orrelin_icons ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(orrelin_icon_files ${orrelin_icons}/scalable/apps/${ORRELIN_APP_ID}.svg)
foreach(size 16 32 64 128 256)
  list(APPEND orrelin_icon_files ${orrelin_icons}/${size}x${size}/apps/${ORRELIN_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${orrelin_icon_files}
                   COMMAND orrelin_write_icon ${orrelin_icons} ${ORRELIN_APP_ID}
                   DEPENDS orrelin_write_icon
                   COMMENT "Writing the program icons")
add_custom_target(orrelin_icons ALL DEPENDS ${orrelin_icon_files})
add_dependencies(orrelin orrelin_icons) # the player alone still installs whole

set(orrelin_desktop ${install_sources}/${ORRELIN_APP_ID}.desktop)
set(orrelin_metainfo ${CMAKE_CURRENT_BINARY_DIR}/${ORRELIN_APP_ID}.metainfo.xml)
set(orrelin_man ${CMAKE_CURRENT_BINARY_DIR}/orrelin.1)
set(orrelin_dbus_service ${CMAKE_CURRENT_BINARY_DIR}/${ORRELIN_APP_ID}.service)
configure_file(${install_sources}/${ORRELIN_APP_ID}.metainfo.xml.in ${orrelin_metainfo} @ONLY)
configure_file(${install_sources}/orrelin.1.in ${orrelin_man} @ONLY)

install(TARGETS orrelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${orrelin_desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${orrelin_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The service names the program by its full path, so it is written for the prefix the install is given.
install(CODE "
  set(ORRELIN_APP_ID ${ORRELIN_APP_ID})
  set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${install_sources}/${ORRELIN_APP_ID}.service.in\" \"${orrelin_dbus_service}\" @ONLY)")
install(FILES ${orrelin_dbus_service} DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
install(DIRECTORY ${orrelin_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${orrelin_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(BUILD_TESTING)
  add_test(NAME install_desktop_entry_valid COMMAND desktop-file-validate ${orrelin_desktop})
  add_test(NAME install_metainfo_valid COMMAND appstreamcli validate --no-net --explain ${orrelin_metainfo})
  add_test(NAME install_man_page_renders COMMAND sh -c "man --warnings -l -Tutf8 -P cat \"$1\" >/dev/null 2>\"$2\" && ! test -s \"$2\""
                                                 sh ${orrelin_man} ${CMAKE_CURRENT_BINARY_DIR}/man-warnings.txt)
  add_test(NAME install_player_alone COMMAND bash ${install_sources}/check_player_alone.sh ${PROJECT_SOURCE_DIR})
  add_test(NAME install_tree COMMAND bash ${install_sources}/check_install.sh ${PROJECT_BINARY_DIR} ${ORRELIN_APP_ID} ${ORRELIN_MODULE_DIR})
endif()
