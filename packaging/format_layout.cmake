# Run by CPack once the files are staged, before it packs them: what one
# package format holds that the others do not. Lintian's overrides go into
# each Debian package alone (neither make install nor the RPMs has them);
# an RPM keeps its licence where Fedora and openSUSE keep licences, out of
# the documentation, so that an install without documentation keeps it.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(CPACK_GENERATOR STREQUAL "DEB")
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
    file(COPY_FILE "${CPACK_ZELVO_PACKAGING_DIR}/${package}.lintian-overrides"
         "${usr}/share/lintian/overrides/${package}")
    file(CHMOD "${usr}/share/lintian/overrides/${package}"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(package ${CPACK_RPM_${upper}_PACKAGE_NAME})
    file(MAKE_DIRECTORY "${usr}/share/licenses/${package}")
    file(RENAME "${usr}/share/doc/${package}/copyright" "${usr}/share/licenses/${package}/copyright")
  endif()
endforeach()
