# Desktop integration of the window program: one reverse-DNS id names the
# desktop entry, the AppStream metadata, the icon and, through
# TALLOVAR_APP_ID (set beside the version in the top CMakeLists.txt), the
# program's own desktop file name. The files are made in
# ${CMAKE_BINARY_DIR}/desktop, where the package checks validate them too.

set(TALLOVAR_DESKTOP_SOURCE ${PROJECT_SOURCE_DIR}/resources/desktop)
set(TALLOVAR_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
# The screenshot's size, which the metadata states.
set(TALLOVAR_SCREENSHOT_WIDTH 856)
set(TALLOVAR_SCREENSHOT_HEIGHT 513)

configure_file(${TALLOVAR_DESKTOP_SOURCE}/tallovar.desktop.in
  ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.desktop @ONLY)
configure_file(${TALLOVAR_DESKTOP_SOURCE}/tallovar.metainfo.xml.in
  ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.metainfo.xml @ONLY)
configure_file(${TALLOVAR_DESKTOP_SOURCE}/tallovar-mime.xml
  ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.xml COPYONLY)
configure_file(${TALLOVAR_DESKTOP_SOURCE}/tallovar.1.in ${TALLOVAR_DESKTOP_DIR}/tallovar.1 @ONLY)

install(FILES ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TALLOVAR_DESKTOP_DIR}/${TALLOVAR_APP_ID}.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${TALLOVAR_DESKTOP_DIR}/tallovar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon: the drawing itself, and pictures at the hicolor theme's usual sizes
# rendered from it (with rsvg-convert, from librsvg2-bin).
set(TALLOVAR_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/tallovar.svg)
install(FILES ${TALLOVAR_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TALLOVAR_APP_ID}.svg)
find_program(TALLOVAR_RSVG_CONVERT rsvg-convert)
if(TALLOVAR_RSVG_CONVERT)
  set(pictures)
  foreach(size 16 22 24 32 48 64 128 256)
    set(picture ${TALLOVAR_DESKTOP_DIR}/icons/${size}/${TALLOVAR_APP_ID}.png)
    add_custom_command(OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLOVAR_DESKTOP_DIR}/icons/${size}
      COMMAND ${TALLOVAR_RSVG_CONVERT} --width ${size} --height ${size} --output ${picture}
        ${TALLOVAR_ICON_SVG}
      DEPENDS ${TALLOVAR_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND pictures ${picture})
    install(FILES ${picture}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tallovar_icons ALL DEPENDS ${pictures})
else()
  message(STATUS "Icons: only the scalable one (rsvg-convert not found; install librsvg2-bin)")
endif()
