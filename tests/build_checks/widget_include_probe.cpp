// Compiled with an engine library's flags by the test engine_cannot_include_widgets, which
// expects this include to stop the compile.
#include <QtWidgets/QWidget>

#include "station/station.h"
