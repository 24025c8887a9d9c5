// The console's terminal modes: the pause at the normal end of a run, and
// the line mode of the answers; one implementation per system, which this
// system's os_calls::System serves.
#ifndef SYSTEM_PAUSE_H_
#define SYSTEM_PAUSE_H_

#include <istream>
#include <ostream>

#include "byte_channel.h"
#include "os_calls.h"

// Waits for one key press on the console whose standard input is the
// descriptor `input`, read as the text stream `in`, and whose output is
// `out`. A key read past `in` is read from `keys`, the same input's bytes
// with its signals and waits already handled. Returns at once when that
// input has already ended.
// `system` is the one whose calls it may make.
void pause_console(os_calls::System& system, int input, Byte_source& keys,
                   std::istream& in, std::ostream& out);

// While the answers are read from the console whose standard input is the
// terminal `input`, makes Enter end a line whatever modes the caller left
// (CR taken for a line end, in line mode), and changes nothing else. The
// caller's modes come back at release_line_mode(), and before a signal
// ends or stops the program. Nothing changes when `input` is no terminal,
// or one where Enter already ends a line.
void hold_line_mode(int input);
void release_line_mode();

// True when the program is alone on a console of its own that is also its
// input (a Windows program started from Explorer): its window closes when
// the program ends, so a failure message must wait for a key to be read.
// Never on a terminal of POSIX, which stays open after the program.
bool console_closes_at_the_end(int input);

#endif  // SYSTEM_PAUSE_H_
