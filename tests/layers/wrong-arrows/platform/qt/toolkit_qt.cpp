// A back-end using its own folder.
#include "platform/qt/canvas.h"
#include "canvas.h"
