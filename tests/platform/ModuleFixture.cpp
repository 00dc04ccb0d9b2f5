// A module for the loader's tests: its entry answers the number it was built with, so that a test
// can tell which of two modules was opened.
extern "C" __attribute__((visibility("default"))) int ModuleFixtureNumber()
{
    return MODULE_FIXTURE_NUMBER;
}
