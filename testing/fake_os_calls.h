// A system in memory for tests, standing under the real Os_file and all
// that is built on it: files by name, a console, the pause, and faults that
// a test switches on.
#ifndef PLATFORM_FAKE_OS_CALLS_H_
#define PLATFORM_FAKE_OS_CALLS_H_

#include <cstddef>
#include <limits>
#include <map>
#include <string>

struct Fake_system {
  std::map<std::string, std::string> files;
  std::string console_input;
  std::string console_output;
  std::string error_output;
  // The most bytes that one write moves: a short write below a block.
  std::size_t most_per_write = std::numeric_limits<std::size_t>::max();
  // The bytes that all files together may hold, as a disk does: a write
  // that crosses it is short, and the next one fails for want of space.
  std::size_t capacity = std::numeric_limits<std::size_t>::max();
  // The file whose close fails, and the one whose sync fails.
  std::string failing_close;
  std::string failing_sync;
  // The files synced, in order, each time it was synced.
  std::string synced;
  // Whether two files are one cannot be told.
  bool identity_unknown = false;
  bool paused = false;
};

// The one system the fake calls work on; a test starts it afresh.
Fake_system& fake_system();
void reset_fake_system();

#endif  // PLATFORM_FAKE_OS_CALLS_H_
