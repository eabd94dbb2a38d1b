# The Debian package (scripts/package.sh runs `cpack -G DEB` in the build
# folder): build/tallovar_<version>_amd64.deb with everything `cmake --install`
# puts in place (manual pages compressed), plus what Debian asks of every
# package: the copyright file, the changelog (gzip -9n, so that the same
# sources give the same bytes) and the lintian overrides.
set(TALLOVAR_DEBIAN_SOURCE ${PROJECT_SOURCE_DIR}/resources/debian)
set(TALLOVAR_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
set(TALLOVAR_MAINTAINER "Tallovar developers <tallovar@users.noreply.github.com>")

# The changelog's date in the form Debian wants, from the release date.
execute_process(COMMAND date -u -R -d "${TALLOVAR_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE TALLOVAR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${TALLOVAR_DEBIAN_SOURCE}/changelog.in ${TALLOVAR_DEBIAN_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${TALLOVAR_DEBIAN_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)

install(FILES ${TALLOVAR_DEBIAN_SOURCE}/copyright ${TALLOVAR_DEBIAN_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${TALLOVAR_DEBIAN_SOURCE}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tallovar)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallovar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallovar developers")
set(CPACK_PACKAGE_CONTACT "${TALLOVAR_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a flat parts list into a bill of materials")
set(CPACK_PACKAGE_DESCRIPTION
  "Tallovar reads a flat parts list, one row per component, pasted from a\n"
  "spreadsheet or opened from a tab-delimited or CSV file, and builds the bill\n"
  "of materials: do-not-fit rows are left out, rows that share a value are\n"
  "grouped, their references joined and each group's quantity written. It can\n"
  "merge placement fields from a component position file.\n"
  "\n"
  "The package holds the window program, tallovar, and the command-line\n"
  "program tallovar-batch, which runs the same commands without a window.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLOVAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tallovar/tallovar)
# Dependencies from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manual pages go in compressed, as Debian wants them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CompressManualPages.cmake)
include(CPack)
