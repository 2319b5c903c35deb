# katalog-VERSION-windows-x64.zip: the window with everything it needs
# beside it, ktl.exe, the sample catalogue and its CSV source, and a short
# README.txt, all in one folder that runs from wherever it is unpacked.
install(FILES ${KATALOG_SAMPLE_DIR}/Types.ktl ${CMAKE_SOURCE_DIR}/data/Types.csv DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/docs/windows-readme.txt DESTINATION . RENAME README.txt)
# Qt's DLLs are under the LGPL version 3, which builds on the GPL version 3.
install(FILES /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3
    DESTINATION licenses)
# The message fonts' glyphs come from Terminus, under the SIL Open Font License.
install(FILES /usr/share/doc/xfonts-terminus/copyright DESTINATION licenses
    RENAME Terminus-OFL.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME katalog)
set(CPACK_PACKAGE_FILE_NAME "katalog-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
