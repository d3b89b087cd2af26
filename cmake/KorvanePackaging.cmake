# The Debian package of what `cmake --install` installs: `cpack -G DEB` in a build folder, or
# scripts/package.sh, which configures a build for it (prefix /usr, the distribution's build
# flags, no tests) and checks the result.
#
# One package, korvane, holds the program, the demonstration and Paketo with its header and
# pkg-config file: Paketo has no user but the program yet, and one .deb installs in one step.
# The shared-library control file (shlibs) comes from CPack, the ldconfig trigger from
# packaging/triggers; packaging/lintian-overrides gives the reasons for what lintian warns of
# this layout.
#
# The dependencies on shared libraries are worked out by dpkg-shlibdeps from the binaries.
# What the program uses without linking it is named here: the face of its dialogs
# (fonts-liberation2; without it fontconfig's stand-in is taken), Qt's German texts for the
# dialogs Qt makes itself (qt6-translations-l10n) and python3, which runs the
# demonstration's remote system. lrzsz is only a peer to try the transfers with on one machine.

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane maintainers")
set(CPACK_PACKAGE_CONTACT
    "Korvane maintainers <maintainers@users.noreply.c-seed-9fd7f4e0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "data communications program with terminal, phone directory and XMODEM")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n, python3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lrzsz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary before it and a blank before each line.
set(CPACK_PACKAGE_DESCRIPTION "Korvane dials remote systems from a phone directory with a Hayes modem on a
serial port, or with its built-in modem over the network (telnet or TCP),
and shows the connection in a terminal window, line by line or as an ANSI
display. It captures the session to a file, uploads text files, sends and
receives files with XMODEM (CRC or checksum) and logs in with scripts built
in a visual editor. Its user interface is German.

The package also holds the transfer library Paketo (libpaketo.so.0) with its
C header and pkg-config file, and korvane-demo, which starts the program
against a small demonstration system on the local machine.")

include(CPack)
