# tallovar_add_version_record(target): compiles into `target` the version
# record that GetFileVersionString (lib/PlixUtils) reads back from the
# executable file: a marked record in the ELF section "tallovar_version".
#
# Layout (little-endian): the 8 bytes "TVVERSN1"; the file version as two
# 32-bit halves (major << 16 | minor, patch << 16 | tweak); the product
# version the same way; then the NUL-ended product name, internal name and
# file name.
set(TALLOVAR_VERSION_RECORD_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cpp.in)

function(tallovar_add_version_record target)
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(value "${PROJECT_VERSION_${part}}")
    if(value STREQUAL "")
      set(value 0)
    endif()
    set(TALLOVAR_FILE_VERSION_${part} ${value})
  endforeach()
  set(TALLOVAR_PRODUCT_NAME "Tallovar")
  set(TALLOVAR_INTERNAL_NAME "tallovar")
  set(TALLOVAR_FILE_NAME "tallovar")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  configure_file(${TALLOVAR_VERSION_RECORD_TEMPLATE} ${generated} @ONLY)
  target_sources(${target} PRIVATE ${generated})
endfunction()
