# The Debian package, built by scripts/package with cpack -G DEB: the stripped
# program, its desktop entry and icons (installed by src/), and the package's
# own documents: the copyright file, a changelog and the description.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
vexaro_package_version(VEXARO_PACKAGE_VERSION VEXARO_PACKAGE_DATE VEXARO_PACKAGE_COMMIT
                       VEXARO_PACKAGE_DAY)
message(STATUS "Package version ${VEXARO_PACKAGE_VERSION}")

set(VEXARO_PACKAGE_MAINTAINER "Vexaro maintainers <vexaro@example.org>" CACHE STRING
    "The package's maintainer, as the changelog and the control file name them")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vexaro)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc_dir})
# The changelog and the manual page name the version and the day of the
# commit built. Debian keeps them compressed, without name and time stamp in the
# gzip header.
set(staged ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${staged}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Vexaro.1.in ${staged}/Vexaro.1 @ONLY)
execute_process(COMMAND gzip -9nf ${staged}/changelog ${staged}/Vexaro.1 COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${staged}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${staged}/Vexaro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
# The values go into CPackConfig.cmake quoted, so that the description's quotes
# stay its own.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vexaro)
set(CPACK_PACKAGE_VERSION ${VEXARO_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encode and decode texts with classical ciphers")
# Read here, not by CPack: cpack reads CPACK_PACKAGE_DESCRIPTION_FILE for every
# generator as XML and would write its quotes as &quot; into the control file.
file(READ ${CMAKE_CURRENT_LIST_DIR}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/description)
set(CPACK_STRIP_FILES ON)
# Folders in the package as Debian has them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXARO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the program itself (dpkg-shlibdeps). What it loads
# without linking to it comes on top: Qt's platform plugins, only recommended by
# Qt Gui and without which no window opens, and the fonts of the window and panes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
include(CPack)
