# Libraries that Debian packages only for its own compiler and C++ library, built by
# scripts/build-deps.sh (once; it caches them outside the build folder) and then found by
# find_package like the system's own.
execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-deps.sh ${STROMY_BUILD_DEPS}
    OUTPUT_VARIABLE prefixes
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" prefixes "${prefixes}")
if(CMAKE_CROSSCOMPILING)
    # The toolchain searches its own tree only; these join it.
    list(APPEND CMAKE_FIND_ROOT_PATH ${prefixes})
    # A cross-built Qt runs the build machine's moc, rcc and uic: Debian's, of the same version.
    execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
        OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt is")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${multiarch}/cmake CACHE PATH
        "Where the build machine's Qt keeps its CMake files")
else()
    list(APPEND CMAKE_PREFIX_PATH ${prefixes})
endif()
