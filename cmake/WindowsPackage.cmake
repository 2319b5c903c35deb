# ktl-VERSION-windows-x64.zip for catalogue makers: ktl.exe, the sample
# catalogue's CSV and a short text on making and checking a catalogue.
install(FILES ${CMAKE_SOURCE_DIR}/data/Types.csv DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/docs/ktl-windows.txt DESTINATION . RENAME README.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ktl)
set(CPACK_PACKAGE_FILE_NAME "ktl-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
