# cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<empty folder> -DVERSION=<version> -DCPACK=<cpack>
#       "-DMANUAL_PAGES=<name.section;...>" -P CheckPackage.cmake
# Makes the Debian package of the build tree, reads it as dpkg and lintian do, unpacks it into a
# root of its own and runs what it holds there.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/VerifyUnit.cmake)

# Not Debian, or without dpkg-dev (scripts/install-deps brings it): no package to make.
foreach(tool dpkg dpkg-deb dpkg-shlibdeps)
    find_program(${tool}_found ${tool})
    if(NOT ${tool}_found)
        message(STATUS "${tool} is not installed: no package is made")
        return()
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package ${WORK_DIR}/corvane_${VERSION}_${architecture}.deb)
if(NOT EXISTS ${package})
    message(FATAL_ERROR "cpack made no ${package}:\n${output}")
endif()

# The control fields: what it is, and the packages of the libraries that the program and its
# modules link, and of Qt's platform plugins, which the window loads by name.
execute_process(COMMAND dpkg-deb --info ${package} RESULT_VARIABLE result OUTPUT_VARIABLE info ERROR_VARIABLE info)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --info ${package} answered ${result}:\n${info}")
endif()
foreach(wanted "\n Package: corvane\n" "\n Version: ${VERSION}\n" "\n Architecture: ${architecture}\n"
               "\n Maintainer: [^\n]+<[^\n]+@[^\n]+>\n" "\n Description: [^\n]+\n  [^\n]+")
    if(NOT info MATCHES "${wanted}")
        message(FATAL_ERROR "dpkg-deb --info has no field ${wanted}:\n${info}")
    endif()
endforeach()
if(NOT info MATCHES "\n Depends: ([^\n]*)\n")
    message(FATAL_ERROR "the package declares no dependencies:\n${info}")
endif()
set(depends "${CMAKE_MATCH_1}")
foreach(wanted libqt6core6 libqt6gui6 libqt6widgets6 "libsodium[0-9]+" "libssl3" qt6-qpa-plugins "libstdc\\+\\+6")
    if(NOT depends MATCHES "(^|, )${wanted}( |,|$)")
        message(FATAL_ERROR "the package does not depend on ${wanted}: ${depends}")
    endif()
endforeach()

# Its files, all of them: the program and its modules, laid out as `cmake --install --prefix /usr`
# lays them out, and nothing of the build tree's tests or tools; owned by root.
execute_process(COMMAND dpkg-deb --contents ${package} RESULT_VARIABLE result OUTPUT_VARIABLE contents
                ERROR_VARIABLE contents)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents ${package} answered ${result}:\n${contents}")
endif()
set(expected ./usr/bin/corvane ./usr/lib/corvane/corvane-window.so ./usr/lib/corvane/corvane-tls.so
             ./usr/share/applications/corvane.desktop ./usr/share/icons/hicolor/scalable/apps/corvane.svg
             ./usr/share/systemd/user/corvane.service ./usr/lib/systemd/system/corvane@.service
             ./usr/share/doc/corvane/copyright ./usr/share/doc/corvane/changelog.gz)
foreach(page IN LISTS MANUAL_PAGES)
    string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${page})
    list(APPEND expected ./usr/share/man/man${section}/${page}.gz)
endforeach()
string(REPLACE "\n" ";" lines "${contents}")
set(files "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([-dl])[^ ]+ ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ (.*)$")
        if(NOT CMAKE_MATCH_2 STREQUAL "root/root")
            message(FATAL_ERROR "the package's file is not root's: ${line}")
        endif()
        if(NOT CMAKE_MATCH_1 STREQUAL "d")
            list(APPEND files "${CMAKE_MATCH_3}")
        endif()
    endif()
endforeach()
list(SORT files)
list(SORT expected)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the package holds\n  ${files}\nnot\n  ${expected}")
endif()
if(NOT contents MATCHES "\n?-rwxr-xr-x root/root [^\n]* \\./usr/bin/corvane\n")
    message(FATAL_ERROR "the program is not executable by all:\n${contents}")
endif()

# Debian's own checks, where lintian is installed: warnings are reported, errors fail.
find_program(LINTIAN lintian)
if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${package} RESULT_VARIABLE result OUTPUT_VARIABLE said
                    ERROR_VARIABLE said)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lintian answered ${result} on ${package}:\n${said}")
    endif()
    message(STATUS "lintian:\n${said}")
else()
    message(STATUS "lintian is not installed: the package is not linted")
endif()

# Unpacked into a root of its own (installing it into the machine would want root and would touch
# what other tests see), the program runs from there without a library path, and finds its window's
# module beside the system's place for it: its window runs (offscreen) until it is ended.
set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${package} ${root} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${package} answered ${result}:\n${output}")
endif()
set(program ${root}/usr/bin/corvane)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program} --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version ERROR_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version STREQUAL "Corvane ${VERSION}\n")
    message(FATAL_ERROR "the unpacked program answered ${result}: ${version}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen
                        HOME=${WORK_DIR} ${program} TIMEOUT 3
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result MATCHES "timeout")
    message(FATAL_ERROR "the unpacked program's window did not run (${result}):\n${output}")
endif()

# Its manual pages, found by man in the root's manual folder.
find_program(MAN man)
foreach(page IN LISTS MANUAL_PAGES)
    if(NOT MAN)
        message(STATUS "man is not installed: ${page} is not looked up")
        break()
    endif()
    string(REGEX REPLACE "^(.*)\\.([1-9])$" "\\2;\\1" section_and_name ${page})
    execute_process(COMMAND ${MAN} -M ${root}/usr/share/man -w ${section_and_name} RESULT_VARIABLE result
                    OUTPUT_VARIABLE found ERROR_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR NOT found MATCHES "^${root}/usr/share/man/")
        message(FATAL_ERROR "man -w ${page} answered ${result}: ${found}")
    endif()
endforeach()

# The units as installed: both run the installed program, which keeps its files in the user's
# configuration folder; the template runs as the user of its instance.
set(unit ${root}/usr/share/systemd/user/corvane.service)
set(template ${root}/usr/lib/systemd/system/corvane@.service)
foreach(file_and_wanted
        "${unit}|ExecStart=\"/usr/bin/corvane\" --headless"
        "${template}|User=%i"
        "${template}|ExecStart=\"/usr/bin/corvane\" --headless")
    string(REPLACE "|" ";" file_and_wanted "${file_and_wanted}")
    list(GET file_and_wanted 0 file)
    list(GET file_and_wanted 1 wanted)
    file(STRINGS "${file}" lines REGEX "^[^#]")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} has no line ${wanted}:\n${lines}")
    endif()
endforeach()
# systemd reads them as they stand but for the program's path, which on this machine is the
# unpacked one, quoted and escaped as the install escapes it.
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "$" "$$" quoted "${quoted}")
foreach(file_and_manager "${unit}|user" "${template}|system")
    string(REPLACE "|" ";" file_and_manager "${file_and_manager}")
    list(GET file_and_manager 0 file)
    list(GET file_and_manager 1 manager)
    cmake_path(GET file FILENAME name)
    file(READ "${file}" text)
    string(REPLACE "\"/usr/bin/corvane\"" "\"${quoted}\"" text "${text}")
    file(WRITE ${WORK_DIR}/units/${manager}/${name} "${text}")
    corvane_verify_unit(${WORK_DIR}/units/${manager}/${name} ${manager})
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
