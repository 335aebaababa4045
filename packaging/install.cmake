# Installing the program as a Linux desktop program, and its Debian package.
# Installed, the programs find config.xml, the language files and the skin in
# ../share/qx-v9 beside their bin/ folder; the build tree keeps them next to
# the executables, so nothing here changes how a build runs.

set(qx_data ${PROJECT_SOURCE_DIR}/data)
set(qx_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(qx_contact "QX-V9 developers <qx-v9@qx-v9.example>")

# One version everywhere: the package, `--version` (config.xml), the AppStream
# release and the package changelog. A release changes all four together.
function(qx_check_version file regex)
  file(READ ${file} text)
  string(REGEX MATCH "${regex}" found "${text}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${file} gives version '${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}")
  endif()
endfunction()
qx_check_version(${qx_data}/config.xml "<software[^>]* version=\"([^\"]*)\"")
qx_check_version(${qx_data}/metainfo/example.qx_v9.qx_v9.metainfo.xml "<release version=\"([^\"]*)\"")
qx_check_version(${qx_packaging}/debian/changelog "^qx-v9 \\(([^)]*)\\)")

# Manual pages and the changelog compressed as Debian wants them: best
# compression, no name or time stamp in the header.
set(qx_compressed)
function(qx_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(qx_compressed ${qx_compressed} ${output} PARENT_SCOPE)
endfunction()
set(qx_man_pages qx-v9 qxv9ctl qxv9-virtual-mouse)
foreach(page ${qx_man_pages})
  qx_gzip(${qx_data}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
qx_gzip(${qx_packaging}/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)
add_custom_target(qx_compressed_docs ALL DEPENDS ${qx_compressed})

install(TARGETS qx-v9 qxv9ctl qxv9-virtual-mouse RUNTIME DESTINATION bin)
install(FILES ${qx_data}/config.xml DESTINATION share/qx-v9)
install(DIRECTORY ${qx_data}/language ${qx_data}/skin DESTINATION share/qx-v9)
# Not CMAKE_INSTALL_LIBDIR: udev reads lib/udev/rules.d, never a
# multiarch folder.
install(FILES ${qx_data}/udev/70-qx-v9.rules DESTINATION lib/udev/rules.d)
install(FILES ${qx_data}/desktop/qx-v9.desktop DESTINATION share/applications)
install(DIRECTORY ${qx_data}/icons/hicolor DESTINATION share/icons)
install(FILES ${qx_data}/metainfo/example.qx_v9.qx_v9.metainfo.xml DESTINATION share/metainfo)
foreach(page ${qx_man_pages})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION share/man/man1)
endforeach()
install(FILES ${qx_packaging}/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION share/doc/qx-v9)

# The Debian package: cmake --build build --target package, or scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qx-v9)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QX-V9 developers")
set(CPACK_PACKAGE_CONTACT ${qx_contact})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for the QX-V9 gaming mouse")
# CPack puts the summary first and indents these lines; the empty one
# separates the paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A Qt window that finds the QX-V9 mouse on its cable, behind its 2.4 GHz
receiver or over Bluetooth, reads its settings, keeps them in a local
database and writes changes back: DPI stages, report rate, lighting,
sensor, buttons and macros.

It comes with qxv9ctl, the same settings from a terminal,
qxv9-virtual-mouse, a QX-V9 without the hardware, and udev rules that open
the mouse to the user logged in at the seat.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.qx-v9.example/")
# Library dependencies come from dpkg-shlibdeps. Qt's Wayland plugin (a
# window of its own on a Wayland desktop) is loaded, not linked, so no library
# names it; nor the window's own typeface and the one its Chinese, Japanese
# and Korean texts fall back to (the window's own has no such letters).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-open-sans, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${qx_packaging}/debian/postinst ${qx_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The installed tree and the package, tested as a user gets them (label
# install), with a private HOME as every other test.
set(qx_install_tests ${PROJECT_SOURCE_DIR}/tests/install)
set(qx_install_home ${CMAKE_BINARY_DIR}/test-home/install)
file(MAKE_DIRECTORY ${qx_install_home})
add_test(NAME Install.TreeRunsFromItsDestination
  COMMAND bash ${qx_install_tests}/install_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(Install.TreeRunsFromItsDestination PROPERTIES
  LABELS install TIMEOUT 300 RESOURCE_LOCK qx_install
  ENVIRONMENT "HOME=${qx_install_home};CMAKE=${CMAKE_COMMAND}")
add_test(NAME Install.DebianPackageHoldsTheInstallAndItsDependencies
  COMMAND bash ${qx_install_tests}/package_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(Install.DebianPackageHoldsTheInstallAndItsDependencies PROPERTIES
  LABELS install TIMEOUT 300 RESOURCE_LOCK qx_install
  ENVIRONMENT "HOME=${qx_install_home};CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}")
