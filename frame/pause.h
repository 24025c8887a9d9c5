// The console's terminal as the dialogue wants it: Enter ending an answer
// whatever modes the caller left, and the pause at the normal end of a run.
// Every decision is made here, over the system's calls, so that the system
// in memory can script a terminal for each of them.
#ifndef FRAME_PAUSE_H_
#define FRAME_PAUSE_H_

#include <istream>
#include <ostream>

#include "os_file.h"
#include "system.h"

// While it is held, Enter ends a line on the console's terminal whatever
// modes the caller left (line mode, CR taken for a line end), and nothing
// else changes; the caller's modes come back at release(), and before a
// signal ends or stops the program. Nothing changes for an input that is
// no terminal, or one where Enter already ends a line.
class Line_mode {
 public:
  Line_mode(Terminal& terminal, int input);
  ~Line_mode() { release(); }
  Line_mode(const Line_mode&) = delete;
  Line_mode& operator=(const Line_mode&) = delete;

  // Nothing when it is not held.
  void release();

 private:
  Terminal& terminal_;
  bool held_ = false;
};

// The pause: the system's own where it has one (see
// Process::paused_own_way()), else our own prompt, then
// one key of the console whose standard input is `input`, read as the text
// stream `in`. On a terminal a single key press ends it, without Enter and
// without echo, and the rest of that key's bytes, or of a paste, is thrown
// away, so that nothing reaches whatever reads the terminal next. Otherwise
// it takes one byte of the input, or nothing once it ended.
void pause_console(Terminal& terminal, Process& process, Standard_input& input,
                   std::istream& in, std::ostream& out);

#endif  // FRAME_PAUSE_H_
