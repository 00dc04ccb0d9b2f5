# cmake -DDEMO=<corvane-demo> -DRECORDING=<its recording> -DSECONDS=<n> -DRATE=<bytes/s>
#       -DWHOLE=<ON: the caster serves the whole recording; OFF: the run ends while it streams>
#       [-DPAUSE=<the relay's pause in ms>] -P CheckDemo.cmake
set(pause)
if(DEFINED PAUSE)
    set(pause --pause ${PAUSE})
endif()
execute_process(COMMAND ${DEMO} --seconds ${SECONDS} --rate ${RATE} ${pause}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the demo ended with ${result}")
endif()
# The count is the demo's last line.
if(NOT output MATCHES "The receiver received ([0-9]+) bytes; the caster served ([0-9]+)\\.\n$")
    message(FATAL_ERROR "the demo did not end with its byte count")
endif()
set(received ${CMAKE_MATCH_1})
set(served ${CMAKE_MATCH_2})
file(SIZE ${RECORDING} recorded)
if(WHOLE AND NOT served EQUAL recorded)
    message(FATAL_ERROR "the caster served ${served} bytes of a ${recorded}-byte recording")
endif()
if(NOT WHOLE AND (served EQUAL 0 OR NOT served LESS recorded))
    message(FATAL_ERROR "the caster served ${served} bytes of a ${recorded}-byte recording, "
                        "where the run was to end in the middle of the stream")
endif()
if(NOT received EQUAL served)
    message(FATAL_ERROR "the receiver received ${received} of the ${served} bytes served")
endif()
