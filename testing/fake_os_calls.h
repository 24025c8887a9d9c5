// A system in memory for tests, standing under the real Os_file and all
// that is built on it: files by name, a console, the pause, and faults that
// a test plans: the n-th call of a kind, on a file or on the console, fails
// in a chosen way.
#ifndef TESTING_FAKE_OS_CALLS_H_
#define TESTING_FAKE_OS_CALLS_H_

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The kinds of call that a fault plan counts; stat is a file's description
// (what it is, its size and its last write), made of a file opened by name.
enum class Fake_call { open, lock, read, write, truncate, sync, close, stat };

// How a planned call fails.
enum class Fake_fault {
  fails,        // an open, a truncate, a sync or a close that fails
  interrupted,  // a read or a write that a signal interrupts
  not_ready,    // a read or a write on a descriptor made non-blocking
  short_write,  // a write that moves only `bytes` bytes
  no_space,     // a write on a full disk
  io_error,     // a read or a write that the device fails
  lock_held,    // a lock that another run holds
  no_locks,     // a file system that gives no locks
};

// What a call's target is called in a plan: a file's name, or this.
inline constexpr char fake_console[] = "(console)";

// A call meets the first fault planned for it, if any.
struct Planned_fault {
  Fake_call call;
  std::string target;
  std::size_t nth;  // counted from 1 among the calls of this kind on target
  Fake_fault fault;
  std::size_t bytes = 0;  // for a short write
};

struct Fake_system {
  std::map<std::string, std::string> files;
  std::string console_input;
  std::string console_output;
  std::string error_output;
  // The most bytes that one read moves, so that input comes in pieces.
  std::size_t most_per_read = std::numeric_limits<std::size_t>::max();
  // The most bytes that one write moves: a short write below a block.
  std::size_t most_per_write = std::numeric_limits<std::size_t>::max();
  // The bytes that all files together may hold, as a disk does: a write
  // that crosses it is short, and the next one fails for want of space.
  std::size_t capacity = std::numeric_limits<std::size_t>::max();
  std::vector<Planned_fault> faults;
  // The files synced, in order, each time it was synced.
  std::string synced;
  // What no file is can be told (the console's and the names' lookups).
  bool identity_unknown = false;
  // Standard input can never give an answer (closed, a folder, write-only).
  bool console_cannot_answer = false;
  // For each write to a file, in order: 'h' when the signals that end the
  // program were held, '-' when not.
  std::string file_writes_held;
  bool signals_held = false;
  // The console closes with the program (started from Explorer, say).
  bool console_of_its_own = false;
  bool paused = false;
  // The calls made, by kind and target, and all of them in order.
  std::map<std::pair<Fake_call, std::string>, std::size_t> calls;
  std::vector<std::pair<Fake_call, std::string>> log;
};

// The one system the fake calls work on; a test starts it afresh.
Fake_system& fake_system();
void reset_fake_system();

// True while a call of the system in memory runs: what it allocates is its
// own, not the program's.
bool inside_system_in_memory();

#endif  // TESTING_FAKE_OS_CALLS_H_
