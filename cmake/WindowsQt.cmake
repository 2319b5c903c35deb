# Qt for Windows in the cross build: found in KATALOG_QT_WINDOWS, with the
# system's own Qt as the host tools (moc, rcc, uic), and its DLLs, plug-ins
# and the C++ runtime they link copied, stripped, into bin/ beside the
# programs, as windeployqt would. The window and Qt's DLLs share that one
# C++ runtime, libstdc++-6.dll.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# What katalog.exe needs beside it, as paths below the folder it is in.
set(KATALOG_QT_RUNTIME
    Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll
    platforms/qwindows.dll styles/qwindowsvistastyle.dll)
# What the build and the tests need besides: the offscreen platform for the
# tests, the ICO writer for the icon, Qt Test.
set(KATALOG_QT_BUILD_RUNTIME
    Qt6Test.dll platforms/qoffscreen.dll imageformats/qico.dll)

set(KATALOG_RUNTIME_FILES)
foreach(file IN LISTS KATALOG_QT_RUNTIME KATALOG_QT_BUILD_RUNTIME)
    if(file MATCHES "/")
        set(source ${KATALOG_QT_WINDOWS}/plugins/${file})
    else()
        set(source ${KATALOG_QT_WINDOWS}/bin/${file})
    endif()
    list(APPEND KATALOG_RUNTIME_FILES ${file}=${source})
endforeach()
set(KATALOG_CXX_RUNTIME libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
foreach(file IN LISTS KATALOG_CXX_RUNTIME)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
        OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${file} of the mingw-w64 tool chain is missing")
    endif()
    list(APPEND KATALOG_RUNTIME_FILES ${file}=${source})
endforeach()

set(KATALOG_RUNTIME_OUTPUTS)
foreach(entry IN LISTS KATALOG_RUNTIME_FILES)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 file)
    list(GET pair 1 source)
    set(target ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file})
    get_filename_component(folder ${target} DIRECTORY)
    add_custom_command(OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${target} ${source}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND KATALOG_RUNTIME_OUTPUTS ${target})
endforeach()
# Qt's Slovak for its dialogs and buttons, the same file as on Linux
# (qt6-translations-l10n), where the window looks for it beside itself.
set(KATALOG_QT_SLOVAK /usr/share/qt6/translations/qtbase_sk.qm)
if(NOT EXISTS ${KATALOG_QT_SLOVAK})
    message(FATAL_ERROR "${KATALOG_QT_SLOVAK} is missing: install qt6-translations-l10n")
endif()
set(target ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/qtbase_sk.qm)
add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E copy ${KATALOG_QT_SLOVAK} ${target}
    DEPENDS ${KATALOG_QT_SLOVAK}
    VERBATIM)
list(APPEND KATALOG_RUNTIME_OUTPUTS ${target})
add_custom_target(katalog_windows_runtime ALL DEPENDS ${KATALOG_RUNTIME_OUTPUTS})

# The zip's part of it.
foreach(file IN LISTS KATALOG_QT_RUNTIME KATALOG_CXX_RUNTIME)
    get_filename_component(folder ${file} DIRECTORY)
    install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file} DESTINATION ./${folder})
endforeach()
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/qtbase_sk.qm DESTINATION translations)
