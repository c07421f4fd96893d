# What `cmake --install` adds beside the program: a desktop entry and the 32 x 32 icon, written at
# build time from the same picture the windows show.
add_executable(orrelin_write_icon ${CMAKE_CURRENT_LIST_DIR}/install/WriteProgramIcon.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/ProgramPicture.cpp)
target_include_directories(orrelin_write_icon PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orrelin_write_icon PRIVATE Qt6::Gui)

set(orrelin_icon ${CMAKE_CURRENT_BINARY_DIR}/orrelin.png)
add_custom_command(OUTPUT ${orrelin_icon}
                   COMMAND orrelin_write_icon ${orrelin_icon}
                   DEPENDS orrelin_write_icon
                   COMMENT "Writing the program icon")
add_custom_target(orrelin_icon ALL DEPENDS ${orrelin_icon})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/install/orrelin.desktop DESTINATION share/applications)
install(FILES ${orrelin_icon} DESTINATION share/icons/hicolor/32x32/apps)
