// The pause on Windows: the command interpreter's own "pause", run only when
// the system reports an interpreter; its prompt and its key are its own.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "pause.h"

void pause_console(os_calls::System& /*system*/, int /*input*/,
                   Byte_source& /*keys*/, std::istream& /*in*/,
                   std::ostream& out) {
  out.flush();
  if (std::system(nullptr) != 0) std::system("pause");
}

// A console's line input is left as the caller set it: the system's own
// line input already ends an answer at Enter.
void hold_line_mode(int /*input*/) {}
void release_line_mode() {}

// Explorer gives a program a console of its own, and the window goes with
// the last process on it; one started from a command prompt or a script
// shares that console with its parent.
bool console_closes_at_the_end(int input) {
  DWORD processes[2];
  return ::_isatty(input) != 0 && ::GetConsoleProcessList(processes, 2) == 1;
}
