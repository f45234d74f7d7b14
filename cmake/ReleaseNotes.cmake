# The Debian changelog and the manual page, both made from NEWS at configure time and
# installed gzipped beside the copyright file and in man1.
#
# NEWS lists the releases newest first, each as a line "stromy VERSION (YYYY-MM-DD)" followed
# by its items, indented by two spaces as in a Debian changelog. The newest entry must be the
# project's version, and the metainfo must name that release with the same date, so that the
# three cannot drift apart. Needs gzip; include it after the window's install rules.

# `date` (YYYY-MM-DD) as RFC 2822 at midnight UTC, the form of a Debian changelog's trailer.
function(stromy_rfc2822_date date out)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "NEWS: ${date} is not a date YYYY-MM-DD")
    endif()
    set(day ${CMAKE_MATCH_3})
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day_number "${CMAKE_MATCH_3}")
    # Sakamoto's weekday rule, 0 for Sunday: January and February count as months of the
    # year before.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday
        "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day_number}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    set(${out} "${weekday_name}, ${day} ${month_name} ${CMAKE_MATCH_1} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

find_program(STROMY_GZIP gzip REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/window/cz.stromy.stromy.metainfo.xml)
# A trailer line needs angle brackets; a maintainer without an address gets empty ones.
set(trailer_maintainer "${STROMY_PACKAGE_MAINTAINER}")
if(NOT trailer_maintainer MATCHES "<[^>]*>$")
    string(APPEND trailer_maintainer " <>")
endif()

file(READ ${PROJECT_SOURCE_DIR}/NEWS rest)
set(header_pattern "stromy ([^ \n]+) \\(([^)\n]*)\\)\n")
set(changelog "")
set(release_date "")
# Takes one entry off the front of `rest` at a time: its header, then its items up to the next
# header.
while(rest MATCHES "^\n*${header_pattern}")
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
    string(LENGTH "${CMAKE_MATCH_0}" length)
    string(SUBSTRING "${rest}" ${length} -1 rest)
    if(rest MATCHES "\n${header_pattern}")
        string(FIND "${rest}" "${CMAKE_MATCH_0}" end)
        string(SUBSTRING "${rest}" 0 ${end} items)
        string(SUBSTRING "${rest}" ${end} -1 rest)
    else()
        set(items "${rest}")
        set(rest "")
    endif()
    string(REGEX REPLACE "^\n+" "" items "${items}")
    string(REGEX REPLACE "\n+$" "" items "${items}")
    if(items STREQUAL "" OR items MATCHES "(^|\n)[^ \n]")
        message(FATAL_ERROR "NEWS: the items of ${version} are missing or not indented")
    endif()
    if(release_date STREQUAL "")
        if(NOT version STREQUAL PROJECT_VERSION)
            message(FATAL_ERROR
                "NEWS opens with ${version}, the project is ${PROJECT_VERSION}: add its entry")
        endif()
        set(release_date ${date})
    endif()
    stromy_rfc2822_date(${date} trailer_date)
    string(APPEND changelog "stromy (${version}) unstable; urgency=medium\n\n${items}\n\n"
        " -- ${trailer_maintainer}  ${trailer_date}\n\n")
endwhile()
if(release_date STREQUAL "" OR NOT rest MATCHES "^\n*$")
    message(FATAL_ERROR "NEWS: expected an entry \"stromy VERSION (YYYY-MM-DD)\" at: ${rest}")
endif()
string(STRIP "${changelog}" changelog)

file(READ ${PROJECT_SOURCE_DIR}/window/cz.stromy.stromy.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\" date=\"${release_date}\"")
    message(FATAL_ERROR "the metainfo names no release ${PROJECT_VERSION} of ${release_date}, as NEWS does")
endif()

set(STROMY_RELEASE_DATE ${release_date})
file(WRITE ${PROJECT_BINARY_DIR}/changelog "${changelog}\n")
configure_file(${PROJECT_SOURCE_DIR}/window/stromy.1 ${PROJECT_BINARY_DIR}/stromy.1 @ONLY)
foreach(file changelog stromy.1)
    execute_process(COMMAND ${STROMY_GZIP} -9 --no-name --stdout ${PROJECT_BINARY_DIR}/${file}
        OUTPUT_FILE ${PROJECT_BINARY_DIR}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

include(GNUInstallDirs)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/stromy.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
