# The libraries the project builds with, as targets. A native build takes
# them from the system; a Windows cross build takes the header-only ones
# from the same Debian packages and builds the compiled ones for the target
# from their sources (GoogleTest from /usr/src/googletest, libcsv from its
# Debian source package, which scripts/install-dependencies fetches).
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    find_package(CLI11 CONFIG REQUIRED)
    find_package(nlohmann_json 3 REQUIRED)
    find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
    find_library(LIBCSV_LIBRARY csv REQUIRED)
    add_library(katalog_csv INTERFACE)
    target_include_directories(katalog_csv INTERFACE ${LIBCSV_INCLUDE_DIR})
    target_link_libraries(katalog_csv INTERFACE ${LIBCSV_LIBRARY})
    if(KATALOG_TESTS)
        find_package(GTest REQUIRED)
    endif()
    return()
endif()

# Only the libraries' own headers: the host's /usr/include must never reach
# the target's compiler.
set(KATALOG_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-dependencies")
    endif()
    file(COPY /usr/include/${folder} DESTINATION ${KATALOG_HOST_HEADERS})
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${KATALOG_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${KATALOG_HOST_HEADERS})

set(KATALOG_LIBCSV_SOURCE "${CMAKE_SOURCE_DIR}/.cache/libcsv" CACHE PATH
    "libcsv's sources, from its Debian source package")
if(NOT EXISTS ${KATALOG_LIBCSV_SOURCE}/libcsv.c)
    message(FATAL_ERROR "${KATALOG_LIBCSV_SOURCE}/libcsv.c is missing: run scripts/install-dependencies")
endif()
enable_language(C)
add_library(katalog_csv STATIC ${KATALOG_LIBCSV_SOURCE}/libcsv.c)
target_include_directories(katalog_csv PUBLIC ${KATALOG_LIBCSV_SOURCE})
target_compile_options(katalog_csv PRIVATE -w)  # not our code

if(KATALOG_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest_main)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
endif()
