#pragma once

#include "service/CommandLine.h"

// `corvane --headless`: runs the service on a core application until it is stopped or its run
// ends, and gives the exit code (0 stopped or table stored, 1 the run ended on an error, 2 bad
// settings). Call it before any other thread or application object exists.
int RunHeadless(const HeadlessArguments& arguments, int argc, char** argv);
