#pragma once

namespace rkw::test
{
// The program itself runs with the framework's X error handler, which logs
// and carries on; a test process has Xlib's default one, which exits. Without
// a window manager some window-state atoms do not exist, and the framework
// asks for them all the same: handle such errors as the program does.
void handleXErrorsAsTheProgramDoes();
}
