# cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty prefix> -DBINDIR=bin -DLIBDIR=lib -DDATADIR=share
#       -DMANDIR=share/man -DREADELF=<readelf> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program ${PREFIX}/${BINDIR}/corvane)
set(window ${PREFIX}/${LIBDIR}/corvane/corvane-window.so)
set(tls ${PREFIX}/${LIBDIR}/corvane/corvane-tls.so)
set(entry ${PREFIX}/${DATADIR}/applications/corvane.desktop)
set(icon ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/corvane.svg)
set(unit ${PREFIX}/${DATADIR}/systemd/user/corvane.service)
set(template ${PREFIX}/lib/systemd/system/corvane@.service)
foreach(path "${program}" "${window}" "${tls}" "${entry}" "${icon}" "${unit}" "${template}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "not installed: ${path}\n${output}")
    endif()
endforeach()

# Only the program goes to bin: no test program or demo beside it.
file(GLOB programs RELATIVE ${PREFIX}/${BINDIR} ${PREFIX}/${BINDIR}/*)
if(NOT programs STREQUAL "corvane")
    message(FATAL_ERROR "bin holds ${programs}")
endif()

# The installed copy runs.
execute_process(COMMAND "${program}" --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^Corvane [0-9]")
    message(FATAL_ERROR "the installed program answered ${result}: ${version}")
endif()

# The program itself loads no widget library: the window's are the module's.
if(NOT READELF)
    message(FATAL_ERROR "no readelf (binutils) to read the program's libraries")
endif()
execute_process(COMMAND ${READELF} -d ${program} RESULT_VARIABLE result OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE dynamic)
if(NOT result EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*libQt6Core")
    message(FATAL_ERROR "readelf -d ${program} answered ${result}:\n${dynamic}")
endif()
if(dynamic MATCHES "\\(NEEDED\\)[^\n]*libQt6(Gui|Widgets)")
    message(FATAL_ERROR "the program needs a widget library itself:\n${dynamic}")
endif()
# Nor OpenSSL: only a run that uses TLS loads it, with the TLS module.
if(dynamic MATCHES "\\(NEEDED\\)[^\n]*lib(ssl|crypto)\\.")
    message(FATAL_ERROR "the program needs OpenSSL itself:\n${dynamic}")
endif()
execute_process(COMMAND ${READELF} -d ${tls} RESULT_VARIABLE result OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
if(NOT result EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*libssl\\.")
    message(FATAL_ERROR "readelf -d ${tls} answered ${result}:\n${dynamic}")
endif()

# None carries a library search path: the loader looks for the system's libraries where the system
# keeps them, not beside the program first.
foreach(binary "${program}" "${window}" "${tls}")
    execute_process(COMMAND ${READELF} -d ${binary} OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
    if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)")
        message(FATAL_ERROR "${binary} carries a library search path:\n${dynamic}")
    endif()
endforeach()

# An installed program keeps its files in the user's configuration folder, not in bin, and says so.
set(config "${PREFIX}/home/config")
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${config} "${program}" --help
                RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "\nSettings folder: ${config}/corvane/ \\(the user's configuration, as")
    message(FATAL_ERROR "the installed program's --help answered ${result}:\n${help}")
endif()

# The installed program finds its installed module, away from the build tree, and its window runs
# (offscreen) until it is ended; without the module it fails at once (below). Its first start makes
# its settings folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${PREFIX}/home
                        XDG_CONFIG_HOME=${config} ${program} TIMEOUT 3
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result MATCHES "timeout")
    message(FATAL_ERROR "the installed program's window did not run (${result}):\n${output}")
endif()
file(GLOB programs RELATIVE ${PREFIX}/${BINDIR} ${PREFIX}/${BINDIR}/*)
if(NOT IS_DIRECTORY "${config}/corvane" OR NOT programs STREQUAL "corvane")
    message(FATAL_ERROR "the window's first start made no ${config}/corvane; bin holds ${programs}")
endif()
# Without its module the program says so and fails.
file(REMOVE ${window})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${program}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 1 OR NOT output MATCHES "^Corvane: the window cannot start: [^\n]*corvane-window.so")
    message(FATAL_ERROR "the program without its module answered ${result}:\n${output}")
endif()

# The menu entry starts the program by the name it is installed under and shows its icon.
file(STRINGS ${entry} lines)
foreach(wanted "Type=Application" "Exec=corvane" "Icon=corvane")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${entry} has no line ${wanted}")
    endif()
endforeach()
if(NOT lines MATCHES "Categories=[^;]+;")
    message(FATAL_ERROR "${entry} names no category")
endif()

file(READ ${icon} svg)
if(NOT svg MATCHES "<svg ")
    message(FATAL_ERROR "${icon} is no SVG image")
endif()

# The service unit runs the installed program without its window, in the settings folder that the
# installed program chooses (as its window does), and starts it again after a failure, though not at
# once and not when the settings are bad. The prefix holds a blank and a percent sign, which the unit must quote and escape.
# Its settings: the lines that are neither empty nor comments.
file(STRINGS "${unit}" lines REGEX "^[^#]")
string(REPLACE "%" "%%" escaped "${PREFIX}/${BINDIR}")
foreach(wanted "Type=simple" "Restart=on-failure" "RestartPreventExitStatus=2 3" "StandardOutput=journal"
               "ExecStart=\"${escaped}/corvane\" --headless")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${unit} has no line ${wanted}:\n${lines}")
    endif()
endforeach()
set(pause "")
foreach(line IN LISTS lines)
    if(line MATCHES "^RestartSec=(.*)$")
        set(pause "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT pause MATCHES "^([0-9]+)s?$" OR CMAKE_MATCH_1 LESS 10)
    message(FATAL_ERROR "${unit} restarts after '${pause}', not after 10 seconds or more")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/VerifyUnit.cmake)
corvane_verify_unit("${unit}" user)

# The system unit's template runs the same program as the user named by its instance, in that
# user's settings folder.
file(STRINGS "${template}" lines REGEX "^[^#]")
foreach(wanted "User=%i" "ExecStart=\"${escaped}/corvane\" --headless")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${template} has no line ${wanted}:\n${lines}")
    endif()
endforeach()
corvane_verify_unit("${template}" system)

# man finds both manual pages in the prefix's manual folder, by their names alone.
find_program(MAN man)
if(MAN)
    foreach(name corvane corvane.ini)
        execute_process(COMMAND ${MAN} -M "${PREFIX}/${MANDIR}" -w ${name} RESULT_VARIABLE result
                        OUTPUT_VARIABLE found ERROR_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(FIND "${found}" "${PREFIX}/${MANDIR}/man" at)
        if(NOT result EQUAL 0 OR NOT at EQUAL 0)
            message(FATAL_ERROR "man -M ${PREFIX}/${MANDIR} -w ${name} answered ${result}: ${found}")
        endif()
    endforeach()
else()
    message(STATUS "man is not installed: the manual pages are not looked up")
endif()
file(REMOVE_RECURSE ${PREFIX})
