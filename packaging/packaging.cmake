# What both packages need before the fronts add their files: compressed
# manual pages, and Debian's hardening flags for a build that is shipped.
include(GNUInstallDirs)

# The folders an install makes are 0755 whatever the umask of whoever runs
# it (a umask of 077 would give private folders); the packages' own are
# set by folder_permissions.cmake.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The record of what an install puts in place, which make uninstall reads
# (install_record.cmake): begun before the first file of either package,
# ended in packaging/ after the last.
foreach(component encode encoder)
  install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/install_record.cmake\")
    zelvo_record_start(\"${CMAKE_BINARY_DIR}\")" COMPONENT ${component})
endforeach()

# A manual page, gzipped (reproducibly) as Debian ships them, into the
# component's package; its Turkish translation beside it, made by po4a
# from the page and po/man/tr.po.
find_program(PO4A_TRANSLATE po4a-translate REQUIRED)
function(zelvo_install_manual_page page component)
  get_filename_component(name ${page} NAME)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  set(turkish ${CMAKE_BINARY_DIR}/man/tr/${name})
  set(po ${PROJECT_SOURCE_DIR}/po/man/tr.po)
  set(addendum ${PROJECT_SOURCE_DIR}/po/man/tr.add)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${source} > ${gz}
    DEPENDS ${source})
  add_custom_command(OUTPUT ${turkish}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/tr
    COMMAND ${CMAKE_COMMAND} -DPO4A=${PO4A_TRANSLATE} -DPAGE=${source} -DPO=${po}
            -DADDENDUM=${addendum} -DOUTPUT=${turkish}
            -P ${PROJECT_SOURCE_DIR}/packaging/translate_manual_page.cmake
    DEPENDS ${source} ${po} ${addendum} ${PROJECT_SOURCE_DIR}/packaging/translate_manual_page.cmake)
  add_custom_target(manual_${name} ALL DEPENDS ${gz} ${turkish}.gz)
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  install(FILES ${turkish}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/tr/man1 COMPONENT ${component})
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
