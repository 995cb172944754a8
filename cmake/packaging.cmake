# What a station installs, under the prefix (GNUInstallDirs): bin/kovra-host; lib/<triplet>/kovra/
# with libkovraext.so and the two shared platform libraries; share/kovra/plantdb with the plant
# database's SQL files; share/doc/kovra with the README, the operating guide (operating.md), the
# copyright and the changelog; share/man/man1 with the manual page of kovra-host. The host
# finds the library and the SQL files relative to itself.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/operating.md
              ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT kovra)
# Debian keeps a native package's changelog compressed, without a time stamp in the gzip header.
set(_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog OUTPUT_FILE ${_changelog})
install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT kovra)
# The manual page of kovra-host, compressed the same way.
set(_manual ${PROJECT_BINARY_DIR}/packaging/kovra-host.1.gz)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/kovra-host.1 OUTPUT_FILE ${_manual})
install(FILES ${_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kovra)

# The Debian package (scripts/package): its runtime dependencies are computed from the binaries'
# shared libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kovra station team <suporte@kovra.com.br>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kovra station team <suporte@kovra.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "product reception and sanitary certificates for meat-packing plants")
# The synopsis is the summary; the lines below are the extended description.
# One string: a list of strings would be joined with ";" between the lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The extension library of the plant management system: reception windows
for boxes read by barcode reader, scale, RFID or supplier label, ZPL
labels, pallets, the webhook publication of closed receptions, and the
sanitary certificates and transit guides printed on pre-printed forms;
with kovra-host, the host program of a reception station, and the SQL
files of the embedded plant database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries are found through the run paths; dpkg-shlibdeps is told where they are.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR}/kovra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# No ldconfig call for the private library folder (the script says why).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_without_ldconfig.cmake)
include(CPack)
