# What both packages need before the fronts add their files: compressed
# manual pages, and Debian's hardening flags for a build that is shipped.
include(GNUInstallDirs)

# The folders an install makes are 0755 whatever the umask of whoever runs
# it (a umask of 077 would give private folders); the packages' own are
# set by folder_permissions.cmake.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A manual page, gzipped (reproducibly) as Debian ships them, into the
# component's package.
function(zelvo_install_manual_page page component)
  get_filename_component(name ${page} NAME)
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${gz}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  add_custom_target(manual_${name} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# Fortified, stack-protected, full RELRO and bind-now, PIE: the flags
# Debian builds its packages with. Left out of the sanitizer builds, whose
# runtime wants its own.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND ZELVO_SANITIZE STREQUAL "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${flags_CPPFLAGS} ${flags_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${flags_LDFLAGS}")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
