// The pause on Windows: the command interpreter's own "pause", run only when
// the system reports an interpreter; its prompt and its key are its own.
#include <cstdlib>

#include "pause.h"

void pause_console(Os_file& /*input*/, std::istream& /*in*/,
                   std::ostream& out) {
  out.flush();
  if (std::system(nullptr) != 0) std::system("pause");
}
