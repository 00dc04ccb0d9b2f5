#include "ComSettings.h"

void ComSettings::ParseTexts() {}
