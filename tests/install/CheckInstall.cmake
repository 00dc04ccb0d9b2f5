# cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty prefix> -DBINDIR=bin -DDATADIR=share -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program ${PREFIX}/${BINDIR}/corvane)
set(entry ${PREFIX}/${DATADIR}/applications/corvane.desktop)
set(icon ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/corvane.svg)
foreach(path ${program} ${entry} ${icon})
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
