# katalog_VERSION_amd64.deb: both programs, the desktop entry, the MIME type,
# the icon, the man page and the AppStream metainfo (scripts/package).
include(GNUInstallDirs)
set(KATALOG_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/katalog)
install(FILES ${CMAKE_SOURCE_DIR}/debian-package/copyright DESTINATION ${KATALOG_DOC_DIR})
set(KATALOG_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${KATALOG_CHANGELOG}
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/debian-package/changelog > ${KATALOG_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/debian-package/changelog)
set(KATALOG_MAN_PAGES)
foreach(page ktl/ktl.1 window/katalog.1)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
        COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/${page} > ${CMAKE_BINARY_DIR}/${name}.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/${page})
    list(APPEND KATALOG_MAN_PAGES ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(katalog_package_files ALL DEPENDS ${KATALOG_CHANGELOG} ${KATALOG_MAN_PAGES})
install(FILES ${KATALOG_CHANGELOG} DESTINATION ${KATALOG_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME katalog)
set(CPACK_PACKAGE_VENDOR "Zelvantor s.r.o.")
set(CPACK_PACKAGE_CONTACT "Zelvantor s.r.o. <obchod@zelvantor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of LED information panels")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Katalog panelov shows the panel types of a Types.ktl catalogue in one
 window: a sorted list of types, narrowed by colour class and brightness,
 by the points across and the points down, and the technical properties of
 the type selected. The command ktl lists, searches, shows, dumps, builds
 and checks catalogues for the people who make them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zelvantor.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
