/*
 * Replaces Xlib's process-wide error handler with one that ignores every error.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

namespace rkw::test
{
void handleXErrorsAsTheProgramDoes()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
}
