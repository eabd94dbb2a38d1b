# Run by cpack after it has installed the project into its staging folder and
# before it packs it (CPACK_PRE_BUILD_SCRIPTS): Debian wants manual pages
# compressed with gzip -9n, whichever part of the build installed them.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(page IN LISTS pages)
  if(page MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$")
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
