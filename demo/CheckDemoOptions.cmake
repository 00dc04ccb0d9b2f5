# cmake -DDEMO=<corvane-demo> -P CheckDemoOptions.cmake
# The demo's options are read before any display is needed: run where there is none (no DISPLAY,
# no WAYLAND_DISPLAY, the X11 platform asked for), the help is printed and a wrong option gets its
# reason and the usage line with exit code 2, never an abort in the display library.
set(usage "Usage: corvane-demo \\[options\\]\n")
# Each case: its name, the arguments (separated by ','), the exit code, and what its output matches.
set(cases
    "help|--help|0|^${usage}Runs Corvane"
    "help_after_a_qt_option|-platform,xcb,-h|0|^${usage}Runs Corvane"
    "unknown_option|--bogus|2|^corvane-demo: Unknown option 'bogus'\\.\n${usage}$"
    "missing_value|--seconds|2|^corvane-demo: Missing value after '--seconds'\\.\n${usage}$"
    "not_a_number|--rate,fast|2|^corvane-demo: --seconds and --rate take a whole number of 0 or more\n${usage}$"
    "pause_too_long|--pause,99999|2|^corvane-demo: --pause takes 0 to 10000 milliseconds\n${usage}$"
    "stray_argument|stray|2|^corvane-demo: unexpected argument 'stray'\n${usage}$")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 arguments)
    list(GET fields 2 expected_code)
    list(GET fields 3 expected_output)
    string(REPLACE "," ";" arguments "${arguments}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
                            ${DEMO} ${arguments}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 30)
    if(NOT result STREQUAL expected_code OR NOT output MATCHES "${expected_output}")
        message(SEND_ERROR "${name}: the demo answered ${result} (not ${expected_code}):\n${output}")
    endif()
endforeach()
