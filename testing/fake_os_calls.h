// A system in memory that a test makes and hands to the real Os_file and
// all that is built on it: files by name, a console, the pause, and faults
// that a test plans: the n-th call of a kind, on a file or on the console,
// fails in a chosen way. Each test makes its own; nothing is shared.
#ifndef TESTING_FAKE_OS_CALLS_H_
#define TESTING_FAKE_OS_CALLS_H_

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "os_calls.h"

// The kinds of call that a fault plan counts; stat is a file's description
// (what it is, its size and its last write), made of a file opened by name.
enum class Fake_call { open, lock, read, write, truncate, sync, close, stat };

// How a planned call fails.
enum class Fake_fault {
  fails,        // an open, a truncate, a sync or a close that fails
  interrupted,  // a read or a write that a signal interrupts
  not_ready,    // a read or a write on a descriptor made non-blocking
  short_write,  // a write that moves only `bytes` bytes (0: none, and no
                // error either, as a driver that accepts nothing)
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

class Fake_system final : public os_calls::System {
 public:
  using Status = os_calls::Status;

  // What a test sets before the run and reads after it.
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
  // What the console's streams are cannot be told; the files' can.
  bool console_identity_unknown = false;
  // The console's streams are pipes, which are compared with the data
  // files, and the names alone cannot be looked up (their folder may not be
  // searched).
  bool console_on_pipes = false;
  bool names_unknown = false;
  // Standard input can never give an answer (closed, a folder, write-only).
  bool console_cannot_answer = false;
  // For each write to a file, in order: 'h' when the signals that end the
  // program were held, '-' when not.
  std::string file_writes_held;
  bool signals_held = false;
  // The console closes with the program (started from Explorer, say).
  bool console_of_its_own = false;
  bool paused = false;
  // The console's line mode, held for the answers: whether it is held now,
  // and whether it still was when the pause began.
  bool line_mode_held = false;
  bool line_mode_held_at_pause = false;
  // The calls made, by kind and target, and all of them in order.
  std::map<std::pair<Fake_call, std::string>, std::size_t> calls;
  std::vector<std::pair<Fake_call, std::string>> log;

  // Sets the time of a file's last write, as a program that copies a file
  // with its times does; its change time moves on all the same.
  void set_write_time(const std::string& name, long long modified);
  long long write_time(const std::string& name) {
    return info_of(name).modified;
  }

  // True while one of its calls runs: what it allocates then is its own,
  // not the program's.
  bool inside_a_call() const { return calls_running_ > 0; }

  void prepare_process() override {}
  Status open_file(const char* name, os_calls::Access access, int& fd,
                   std::string& new_entry) override;
  const char* line_end() const override { return "\n"; }
  void use_binary(int) override {}
  bool is_terminal(int) override { return false; }
  bool can_read(int fd) override;
  Status describe(int fd, os_calls::File_info& info) override;
  Status describe_named(const char* name, os_calls::File_info& info) override;
  Status lock_file(int fd, os_calls::Lock_mode mode) override;
  Status empty_file(int fd) override;
  Status read_some(int fd, char* buffer, std::size_t size) override;
  Status write_some(int fd, const char* data, std::size_t size) override;
  Status wait_until_ready(int, bool, int) override { return os_calls::done(); }
  Status truncate_to(int fd, long long size) override;
  void hold_ending_signals() override { signals_held = true; }
  void release_ending_signals() override { signals_held = false; }
  Status sync_file(int fd, const std::string& new_entry) override;
  Status close_file(int fd) override;
  void pause_console(int input, Byte_source& keys, std::istream& in,
                     std::ostream& out) override;
  void hold_line_mode(int) override { line_mode_held = true; }
  void release_line_mode() override { line_mode_held = false; }
  bool console_closes_at_the_end(int) override { return console_of_its_own; }

 private:
  struct Open_file {
    std::string name;  // empty once closed
    std::size_t offset = 0;
  };
  class Inside;

  Open_file* file_of(int fd);
  std::string target_of(int fd);
  const Planned_fault* fault_for(Fake_call call, const std::string& target);
  const Planned_fault* fault_for(Fake_call call, int fd);
  std::size_t moved(std::size_t size, const Planned_fault* fault) const;
  std::size_t room_at(const std::string& contents, std::size_t offset) const;
  os_calls::File_info info_of(const std::string& name);

  std::size_t console_read_ = 0;
  std::vector<Open_file> open_files_;
  // Each file's number, given when it is first met, and how often it was
  // changed: its time of the last write.
  std::map<std::string, unsigned long long> file_numbers_;
  std::map<std::string, long long> file_changes_;
  // What set_write_time() moved a file's time of the last write by, and how
  // often it was called: its change time moves with both kinds of change.
  std::map<std::string, long long> write_time_shifts_;
  std::map<std::string, long long> times_set_;
  int calls_running_ = 0;
};

#endif  // TESTING_FAKE_OS_CALLS_H_
