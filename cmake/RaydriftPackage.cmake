# The Debian package: `cpack -G DEB` in a release build. The package installs
# under the prefix the build was configured with, since the add-on directory
# is compiled in; configure with -DCMAKE_INSTALL_PREFIX=/usr for it.

set(CPACK_PACKAGE_NAME raydrift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Raydrift developers")
set(CPACK_PACKAGE_CONTACT "The Raydrift developers <raydrift@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
	"capture, decode and save raw IEEE 802.11 frames")
set(CPACK_PACKAGE_DESCRIPTION [[
Raydrift captures raw IEEE 802.11 frames from a Linux interface in monitor
mode, or from a built-in simulated radio, and lists every frame as one
decoded row: Frame, Time, Source, Destination, Type and Information.
Captures are saved to and opened from pcap files with link type 105.
raydrift-cli captures, prints and converts from a terminal.]])
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# From the shared libraries the programs, the platform library and the
# add-on link; the platform library is the package's own, found where it is
# installed. The window asks Pango for DejaVu by name, which no library
# dependency brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
	${CMAKE_INSTALL_FULL_LIBDIR}/raydrift)
# The install script makes the capture helper's group (adduser) and gives
# the helper its capability (setcap, from libcap2-bin).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, adduser, libcap2-bin")
set(raydrift_debian_scripts ${CMAKE_BINARY_DIR}/debian-scripts)
foreach(script postinst postrm)
	configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in
		${raydrift_debian_scripts}/${script} @ONLY)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
	${raydrift_debian_scripts}/postinst ${raydrift_debian_scripts}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
