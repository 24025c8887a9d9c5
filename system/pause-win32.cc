// The pause on Windows: the command interpreter's own "pause", run only when
// the system reports an interpreter; its prompt and its key are its own.
#include <windows.h>

#include <cstdlib>

#include "os_calls.h"
#include "pause.h"

void pause_console(int /*input*/, Byte_source& /*keys*/, std::istream& /*in*/,
                   std::ostream& out) {
  out.flush();
  if (std::system(nullptr) != 0) std::system("pause");
}

// Explorer gives a program a console of its own, and the window goes with
// the last process on it; one started from a command prompt or a script
// shares that console with its parent.
bool console_closes_at_the_end(int input) {
  DWORD processes[2];
  return os_calls::is_terminal(input) &&
         ::GetConsoleProcessList(processes, 2) == 1;
}
