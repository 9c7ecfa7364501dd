# Installation layout and the Debian package.
#
#   cmake --install BUILD --prefix PREFIX   lays out bin/, share/vornex/HTMLFiles, the desktop
#                                           entry, the AppStream metadata, the icons and the
#                                           manual pages
#   cpack -G DEB (in BUILD)                 vornex_VERSION_amd64.deb (./run.sh --package)
include(GNUInstallDirs)

set(vornex_packaging_dir ${CMAKE_CURRENT_LIST_DIR})
# The AppStream component id and the sizes of the rendered icons (read by the package test too).
set(VORNEX_APPSTREAM_ID invalid.vornex.vornex)
set(VORNEX_ICON_SIZES 16 24 32 48 64 128 256)

foreach(program vornex vornex-cli vornex-mainunit-sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

# The programs look for the document root at ../share/vornex/HTMLFiles from their own folder.
if(EXISTS ${PROJECT_SOURCE_DIR}/HTMLFiles)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/HTMLFiles DESTINATION ${CMAKE_INSTALL_DATADIR}/vornex)
endif()

install(FILES ${vornex_packaging_dir}/vornex.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres list (AppStream), named after the component's id.
install(FILES ${vornex_packaging_dir}/${VORNEX_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn once as SVG; the fixed sizes are rendered from it by librsvg's rsvg-convert.
find_program(VORNEX_RSVG_CONVERT rsvg-convert)
if(NOT VORNEX_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: install Debian's librsvg2-bin "
        "(scripts/packages.sh lists it)")
endif()
set(vornex_icon_svg ${vornex_packaging_dir}/icons/vornex.svg)
install(FILES ${vornex_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(vornex_icons)
foreach(size ${VORNEX_ICON_SIZES})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/vornex.png)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${VORNEX_RSVG_CONVERT} --width ${size} --height ${size} --output ${out}
            ${vornex_icon_svg}
        DEPENDS ${vornex_icon_svg} VERBATIM)
    list(APPEND vornex_icons ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The nightly backup: a system service and timer running as the user "vornex" (made by the
# package's postinst from the sysusers.d entry), and an example sites file.
install(FILES ${vornex_packaging_dir}/systemd/vornex-backup.service
    ${vornex_packaging_dir}/systemd/vornex-backup.timer
    DESTINATION lib/systemd/system)
install(FILES ${vornex_packaging_dir}/systemd/vornex.sysusers
    DESTINATION lib/sysusers.d RENAME vornex.conf)
install(FILES ${vornex_packaging_dir}/systemd/sites.toml.example
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples RENAME sites.toml)

# Manual pages and the changelog go in compressed, without time stamps, as Debian expects.
set(vornex_compressed)
foreach(page vornex vornex-cli vornex-mainunit-sim)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND gzip -9n -c ${vornex_packaging_dir}/man/${page}.1 > ${out}
        DEPENDS ${vornex_packaging_dir}/man/${page}.1 VERBATIM)
    list(APPEND vornex_compressed ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(vornex_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${vornex_changelog}
    COMMAND gzip -9n -c ${vornex_packaging_dir}/changelog > ${vornex_changelog}
    DEPENDS ${vornex_packaging_dir}/changelog VERBATIM)
add_custom_target(vornex_packaging_files ALL
    DEPENDS ${vornex_compressed} ${vornex_changelog} ${vornex_icons})
install(FILES ${vornex_changelog} ${vornex_packaging_dir}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VORNEX developers <vornex@vornex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "maintenance tool for the phone book of a business telephone system")
set(CPACK_PACKAGE_DESCRIPTION
    "VORNEX reads the phone book (system speed-dial table and extension\n\
directory) and the extension incoming-call history from the telephone\n\
system's main unit over TCP/IP, lets maintenance staff edit them in a web\n\
browser and keep them as local files, and writes chosen blocks of the phone\n\
book back. With a command-line tool and a simulated main unit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries (the toolkit, libxml2, SQLite, the C++ runtime) are found by dpkg-shlibdeps;
# libgit2, loaded only when a backup keeps its history, is named here; the Japanese fonts are
# needed for the windows to be readable.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, ${VORNEX_LIBGIT2_PACKAGE}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${vornex_packaging_dir}/systemd/postinst)
include(CPack)
