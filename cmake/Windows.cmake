# The Windows build: what the program needs beside it, and, when it is cross-built, how its
# tests run under Wine.

# MinGW's run-time DLLs, which the program and Qt's DLLs load.
set(STROMY_WINDOWS_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND STROMY_WINDOWS_RUNTIME ${path})
endforeach()

# Qt's own texts in the user's language: the translations of Qt for Linux, the same files.
file(GLOB STROMY_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_*.qm)
if(NOT STROMY_QT_TRANSLATIONS)
    message(FATAL_ERROR "Qt's translations are missing: the Debian package qt6-translations-l10n")
endif()

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Debian's Wine keeps its 64-bit loader off PATH.
    find_program(WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_program(WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
        REQUIRED)
    set(STROMY_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)

    # Wine's drive Z: is the root of the build machine.
    set(wine_path)
    foreach(dll IN LISTS STROMY_WINDOWS_RUNTIME)
        get_filename_component(dir ${dll} DIRECTORY)
        string(REPLACE "/" "\\" dir "Z:${dir}")
        list(APPEND wine_path ${dir})
    endforeach()
    find_package(Qt6 REQUIRED COMPONENTS Core)
    get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(dir ${qt_core} DIRECTORY)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(PREPEND wine_path ${dir})
    list(REMOVE_DUPLICATES wine_path)
    set(STROMY_WINE_PATH "${wine_path}")
    # The programs of the build find Qt's plugins in Qt's folder and its translations in the
    # build machine's. (Qt6Core.dll lies in Qt's bin folder.)
    get_filename_component(qt_prefix ${qt_core} DIRECTORY)
    get_filename_component(qt_prefix ${qt_prefix} DIRECTORY)
    file(WRITE ${PROJECT_BINARY_DIR}/qt.conf
        "[Paths]\nPrefix = Z:${qt_prefix}\nTranslations = Z:/usr/share/qt6/translations\n")

    # The fonts the window's text falls back to, and the one with the pictures of control
    # characters.
    set(fonts ${PROJECT_BINARY_DIR}/test-fonts)
    file(MAKE_DIRECTORY ${fonts})
    file(COPY
        /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
        /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
        /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
        /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
        DESTINATION ${fonts})
    set(STROMY_TEST_FONTS_WINE "Z:${fonts}")

    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run
        @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
    if(STROMY_TESTS)
        # Made once now, so that no test waits for it.
        execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()
