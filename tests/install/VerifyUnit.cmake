# corvane_verify_unit(<unit file> <manager>): systemd's own reading of one of Corvane's units, where
# systemd-analyze is installed; <manager> is "user" or "system". It warns of a value it does not take
# and fails on a program that is not there. It also reads every unit the manager would start with
# it, the machine's own among them, so only what it says of this unit counts: another unit's
# trouble, such as a socket whose path under the runtime directory is too long, is not Corvane's.
function(corvane_verify_unit unit manager)
    find_program(SYSTEMD_ANALYZE systemd-analyze)
    if(NOT SYSTEMD_ANALYZE)
        message(STATUS "systemd-analyze is not installed: ${unit} is not verified")
        return()
    endif()
    # The user's manager wants a runtime directory, here one of its own with a short path, and reads
    # the user's units, here none.
    string(RANDOM LENGTH 8 tag)
    set(scratch /tmp/corvane-verify-${tag})
    file(MAKE_DIRECTORY ${scratch}/runtime ${scratch}/config)
    file(CHMOD ${scratch}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    if(manager STREQUAL "user")
        set(command ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${scratch}/runtime XDG_CONFIG_HOME=${scratch}/config
                    ${SYSTEMD_ANALYZE} verify --user)
    else()
        set(command ${SYSTEMD_ANALYZE} verify)
    endif()
    execute_process(COMMAND ${command} --man=no "${unit}" RESULT_VARIABLE result OUTPUT_VARIABLE said
                    ERROR_VARIABLE said)
    file(REMOVE_RECURSE ${scratch})

    # Its lines name the unit by its file or, for a template, by the instance it makes of it.
    cmake_path(GET unit FILENAME name)
    string(REPLACE "." "\\." pattern "${name}")
    string(REPLACE "@" "@[^ :]*" pattern "${pattern}")
    string(REPLACE "\n" ";" lines "${said}")
    list(FILTER lines INCLUDE REGEX "(^|[/ ])${pattern}([: ]|$)")
    if(lines OR (NOT result EQUAL 0 AND said STREQUAL ""))
        list(JOIN lines "\n" ours)
        message(FATAL_ERROR "systemd-analyze verify answered ${result} on ${unit}:\n${ours}")
    endif()
endfunction()
