# cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty prefix> -DBINDIR=bin -DLIBDIR=lib -DDATADIR=share
#       -DREADELF=<readelf> -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program ${PREFIX}/${BINDIR}/corvane)
set(window ${PREFIX}/${LIBDIR}/corvane/corvane-window.so)
set(entry ${PREFIX}/${DATADIR}/applications/corvane.desktop)
set(icon ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/corvane.svg)
foreach(path ${program} ${window} ${entry} ${icon})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "not installed: ${path}\n${output}")
    endif()
endforeach()

# Only the program goes to bin: no test program or demo beside it.
file(GLOB programs RELATIVE ${PREFIX}/${BINDIR} ${PREFIX}/${BINDIR}/*)
if(NOT programs STREQUAL "corvane")
    message(FATAL_ERROR "bin holds ${programs}")
endif()

# The installed copy runs.
execute_process(COMMAND ${program} --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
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

# The installed program finds its installed module, away from the build tree: only the window's
# own command line, parsed in the module once the window's application object is made, refuses
# --pause x with the usage text and code 2.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${program} --pause x
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 2 OR NOT output MATCHES "--pause[^\n]*'x'.*\nUsage: corvane ")
    message(FATAL_ERROR "the installed program did not reach its window's arguments (${result}):\n${output}")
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
file(REMOVE_RECURSE ${PREFIX})
