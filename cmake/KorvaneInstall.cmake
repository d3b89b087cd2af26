# What `cmake --install` installs, and where (GNUInstallDirs folders below the prefix):
#
#   BINDIR/korvane, BINDIR/korvane-demo          the program and its demonstration
#   LIBDIR/libpaketo.so.0.1                      Paketo, the transfer library; libpaketo.so.0
#                                                (its SONAME) and libpaketo.so (to build
#                                                against it) are links to it
#   LIBDIR/korvane/libkorvane_platform.so        the platform library, private
#   LIBEXECDIR/korvane/korvane_demo_home         prepares the demonstration's folder
#   DATADIR/korvane/demo/                        the demonstration's remote system and file
#   INCLUDEDIR/paketo.h, LIBDIR/pkgconfig/paketo.pc   for programs that use Paketo
#   DATADIR/applications, icons, pixmaps, metainfo    desktop entry, icons, AppStream data
#   MANDIR/man1/korvane.1.gz, korvane-demo.1.gz  the manual page (German)
#   DOCDIR/copyright, DOCDIR/changelog.gz        the package's documents
#   DATADIR/lintian/overrides/korvane            why lintian's warnings on the package stand
#
# The platform library (comm driver, profile files, tick count, character sets) is an
# implementation detail of the program and Paketo: no header of it is installed, its interface
# changes with the program, and it is a shared library only so that the program and Paketo see
# one table of open ports. So it lives in a folder of its own outside the linker's search path,
# where no other program finds it by chance and where it needs no versioned SONAME; the
# program, Paketo and the demonstration's tool find it through RUNPATHs relative to their own
# place ($ORIGIN). The installed tree then works under any prefix, also when moved as a whole,
# and nothing of the build tree is left on a RUNPATH.
#
# Paketo's public interface is paketo.h alone (C, standard headers only); its dependency on the
# platform library is resolved through its own RUNPATH.

set(KORVANE_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/korvane)
set(KORVANE_INSTALL_PRIVATE_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/korvane)
set(KORVANE_INSTALL_DEMO_DATADIR ${CMAKE_INSTALL_DATADIR}/korvane/demo)
# The AppStream component id; the metainfo file is named after it.
set(KORVANE_APPSTREAM_ID example.c_seed_9fd7f4e0.korvane)

# The path from the installed folder `from` to the installed folder `to` (each below the prefix
# or absolute) as a file in `from` sees it: "$ORIGIN/...". Between two folders below the prefix
# it holds under any prefix.
function(korvane_origin_path result from to)
  foreach(folder IN ITEMS from to)
    if(IS_ABSOLUTE "${${folder}}")
      set(${folder}_full "${${folder}}")
    else()
      set(${folder}_full "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
  endforeach()
  file(RELATIVE_PATH relative "${from_full}" "${to_full}")
  if(relative STREQUAL "")
    set(${result} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${result} "$ORIGIN/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# Installs `target` into `destination` with a RUNPATH that finds the libraries in the installed
# folders `libdirs` from there.
function(korvane_install_binary target destination)
  cmake_parse_arguments(I "" "" "LIBDIRS" ${ARGN})
  set(runpath "")
  foreach(dir IN LISTS I_LIBDIRS)
    korvane_origin_path(path "${destination}" "${dir}")
    list(APPEND runpath "${path}")
  endforeach()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${runpath}")
  install(TARGETS ${target}
    RUNTIME DESTINATION ${destination}
    LIBRARY DESTINATION ${destination})
endfunction()

# The libraries.
korvane_install_binary(korvane_platform ${KORVANE_INSTALL_PRIVATE_LIBDIR})
korvane_install_binary(paketo ${CMAKE_INSTALL_LIBDIR} LIBDIRS ${KORVANE_INSTALL_PRIVATE_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/transfer/paketo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# paketo.pc names the prefix the tree is installed under, which `cmake --install --prefix` and
# the package's staging may choose after configuring: it is written at install time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PAKETO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(PAKETO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PAKETO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(PAKETO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(PAKETO_PC_PREFIX "@PAKETO_PC_PREFIX@")  # filled in at install time
configure_file(${PROJECT_SOURCE_DIR}/src/transfer/paketo.pc.in
               ${PROJECT_BINARY_DIR}/paketo.pc.in @ONLY)
install(CODE "
  set(PAKETO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/paketo.pc.in\" \"${PROJECT_BINARY_DIR}/paketo.pc\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/paketo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The documents of the package.
find_program(KORVANE_GZIP gzip)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korvane)
if(KORVANE_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${KORVANE_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog
            > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(korvane_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# The package's version and the changelog's newest entry go together.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog KORVANE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KORVANE_CHANGELOG_TOP MATCHES "^korvane \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog does not begin with the version ${PROJECT_VERSION}")
endif()

if(NOT TARGET korvane)
  return()
endif()

# The program and what the desktop needs of it.
korvane_install_binary(korvane ${CMAKE_INSTALL_BINDIR}
  LIBDIRS ${KORVANE_INSTALL_PRIVATE_LIBDIR} ${CMAKE_INSTALL_LIBDIR})
set(KORVANE_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${KORVANE_RESOURCES}/korvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVANE_RESOURCES}/korvane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${KORVANE_RESOURCES}/korvane.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
install(FILES ${KORVANE_RESOURCES}/korvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${KORVANE_APPSTREAM_ID}.metainfo.xml)

# The manual page, with the version filled in and compressed as the system keeps them;
# korvane-demo has its part in it.
set(KORVANE_VERSION ${PROJECT_VERSION})
configure_file(${KORVANE_RESOURCES}/korvane.1 ${PROJECT_BINARY_DIR}/man/korvane.1 @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/korvane-demo.1 CONTENT ".so man1/korvane.1\n")
set(KORVANE_MAN_PAGES "")
foreach(page IN ITEMS korvane korvane-demo)
  set(source ${PROJECT_BINARY_DIR}/man/${page}.1)
  if(KORVANE_GZIP)
    add_custom_command(OUTPUT ${source}.gz
      COMMAND ${KORVANE_GZIP} -9n -c ${source} > ${source}.gz
      DEPENDS ${source} VERBATIM)
    list(APPEND KORVANE_MAN_PAGES ${source}.gz)
  else()
    list(APPEND KORVANE_MAN_PAGES ${source})
  endif()
endforeach()
add_custom_target(korvane_man ALL DEPENDS ${KORVANE_MAN_PAGES})
install(FILES ${KORVANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The demonstration: the remote system (run by python3, so not executable itself), its file
# for download, the tool that prepares the demo's folder, and korvane-demo, which finds them
# relative to its own place.
if(TARGET korvane_demo_home)
  korvane_install_binary(korvane_demo_home ${KORVANE_INSTALL_PRIVATE_LIBEXECDIR}
    LIBDIRS ${KORVANE_INSTALL_PRIVATE_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/demo/demo_system.py ${PROJECT_SOURCE_DIR}/demo/DEMODATEI.TXT
          DESTINATION ${KORVANE_INSTALL_DEMO_DATADIR})
  korvane_origin_path(make_home ${CMAKE_INSTALL_BINDIR} ${KORVANE_INSTALL_PRIVATE_LIBEXECDIR})
  korvane_origin_path(data ${CMAKE_INSTALL_BINDIR} ${KORVANE_INSTALL_DEMO_DATADIR})
  string(REPLACE "$ORIGIN" "" KORVANE_DEMO_MAKE_HOME "${make_home}/korvane_demo_home")
  string(REPLACE "$ORIGIN" "" KORVANE_DEMO_DATA "${data}")
  configure_file(${PROJECT_SOURCE_DIR}/demo/korvane-demo.in ${PROJECT_BINARY_DIR}/korvane-demo
                 @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/korvane-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
