# Where the programs find their assets, the installed layout and the Debian package
# (docs/installation.md).
#
#   bin/velmora, bin/velmora-server, bin/velmora-studio
#   share/velmora/                         assets/ of the source tree: localization/, start/, quality/
#   share/applications/velmora.desktop
#   share/icons/hicolor/scalable/apps/velmora.svg
#   share/doc/velmora/README.md
#
# The programs look for their assets at <folder of the executable>/../share/velmora
# (engine/platform/assets_folder.h), so the layout only works with bin/ and share/ side by side.
include(GNUInstallDirs)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(FATAL_ERROR "the programs find their assets at ../share/velmora from their own folder: "
                      "CMAKE_INSTALL_BINDIR must be bin and CMAKE_INSTALL_DATADIR share")
endif()

# Programs in the build tree have no share/ beside them: this file at the top of the build tree
# names the source tree's assets, which they find by looking upwards from their own folder. It is
# never installed, so an installed program does not see the source tree.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/velmora-assets-dir.txt
     CONTENT "${PROJECT_SOURCE_DIR}/assets\n")

# The fuzz build makes only the fuzz targets: nothing to install or package.
if(VELMORA_FUZZ)
  return()
endif()

install(TARGETS velmora velmora-server velmora-studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: the linked libraries come from dpkg-shlibdeps (dpkg-dev). What is found at run
# time is named here: the fonts engine/ui reads from the system font folders, and Mesa's drivers,
# which libEGL loads (the headless host renders with llvmpipe when there is no GPU).
set(VELMORA_PACKAGE_MAINTAINER "Velmora developers <velmora@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvant")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Figure-skating jumps as animated 3D skaters")
set(CPACK_PACKAGE_DESCRIPTION "Velmora plays figure-skating jumps as animated 3D skaters for \
coaches, athletes and parents. The package holds the application, the content studio that \
builds the skater content and the content server that publishes it.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-inter, fonts-noto-core, fonts-material-design-icons-iconfont, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# The installed programs and the package, run away from the source and build trees
# (tests/install/install_test.sh). A program that is not built makes the install, and so the
# test, fail. The package is made in the plain build only: stripping and compressing the
# sanitizer build's programs takes several times as long and tells nothing more.
if(VELMORA_BUILD_TESTS)
  add_test(NAME install
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh install
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CMAKE_COMMAND})
  set_tests_properties(install PROPERTIES LABELS install TIMEOUT 300)
  if(NOT VELMORA_SANITIZE)
    add_test(NAME install_deb
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh deb
                     ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CMAKE_CPACK_COMMAND})
    set_tests_properties(install_deb PROPERTIES LABELS install TIMEOUT 300)
  endif()
endif()
