// The pause at the normal end of a run, one implementation per system.
#ifndef PLATFORM_PAUSE_H_
#define PLATFORM_PAUSE_H_

#include <istream>
#include <ostream>

#include "os_file.h"

// Waits for one key press on the console whose standard input is `input`,
// read as the text stream `in`, and whose output is `out`. Returns at once
// when that input has already ended.
void pause_console(Os_file& input, std::istream& in, std::ostream& out);

#endif  // PLATFORM_PAUSE_H_
