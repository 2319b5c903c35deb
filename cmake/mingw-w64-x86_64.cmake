# Cross-building for 64-bit Windows with Debian's mingw-w64, POSIX-threads
# variant (std::thread and friends need it). Used for the project and for
# Qt itself (scripts/build-qt-windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Qt for Windows, where the project is built against it (KATALOG_QT_WINDOWS,
# the prefix scripts/build-qt-windows installed into).
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KATALOG_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
