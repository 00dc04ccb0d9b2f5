# cmake -DSOURCE_DIR=<source tree> -DBUILD_DIR=<empty build tree> -DGENERATOR=<generator>
#       -DCOMPILER=<C++ compiler> -P CheckConfigureWithoutTestTools.cmake
# The packages of `scripts/install-deps run` lack GoogleTest and Google Benchmark: the project must
# still configure, with the program and without the tests.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the project does not configure without the test tools:\n${output}")
endif()
# The program's folder is configured, the tests' is not.
if(NOT EXISTS ${BUILD_DIR}/src/CMakeFiles/corvane.dir OR EXISTS ${BUILD_DIR}/tests)
    message(FATAL_ERROR "the build without the test tools is not the program alone:\n${output}")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
