// A system in memory that a test makes and hands to the real Os_file and
// all that is built on it: files by name, non-blocking pipes, a console
// that may be a terminal with modes, and a disk of a size. It is a plain
// model, and fails a call only as a real system would in its state (a full
// disk, a pipe not ready, a closed descriptor); a test that plans faults
// puts Failing_system over it, as over a real system. Each test makes its
// own; nothing is shared.
#ifndef DOUBLES_FAKE_SYSTEM_H_
#define DOUBLES_FAKE_SYSTEM_H_

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "system.h"

// Whether two terminals' modes are the same in all that the frame sets.
bool same_modes(const System::Terminal_modes& one,
                const System::Terminal_modes& other);

class Fake_system final : public System {
 public:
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
  // The names that are non-blocking pipes (a FIFO made so), each with the
  // most bytes it holds: a read takes the bytes it holds, and is not ready
  // (EAGAIN) while it holds none; a write moves what fits, and is not ready
  // while it is full. Their bytes are in `files`; a reader elsewhere takes
  // them by emptying it there.
  std::map<std::string, std::size_t> pipes;
  // The files synced, in order, each time it was synced.
  std::string synced;
  // The console's streams are pipes, which are compared with the data
  // files.
  bool console_on_pipes = false;
  // For each write to a file, in order: 'h' when the signals that end the
  // program were held, '-' when not.
  std::string file_writes_held;
  bool signals_held = false;
  // What a signal that ends the program would say now, and how often it
  // was set.
  std::string words_when_ended;
  int words_when_ended_set = 0;
  // The console closes with the program (started from Explorer, say).
  bool console_of_its_own = false;
  // The console's code page, and the one it had before a run changed it.
  std::string code_page = "oem";
  std::string kept_code_page;
  bool code_page_changed = false;
  // The system pauses its own way (as Windows' command interpreter does),
  // and showed "(pause)".
  bool has_own_pause = false;
  // The system copies between two files itself (copy_some()), as Linux
  // does; false: it cannot, as Windows.
  bool copies_within = true;

  // The console as a terminal: its modes now, and for each read of it the
  // modes it was read in. In line mode a read gives at most one line, as a
  // terminal does; else at most most_per_read bytes. A read_within() that
  // finds nothing left tells that its time ran out.
  bool console_is_terminal = false;
  int console_columns = 80;
  Terminal_modes terminal;
  std::vector<Terminal_modes> modes_at_read;
  // The modes kept to be put back, while they are.
  bool modes_kept = false;
  // What the operator types only once the program waits for it: the rest
  // of a key that comes in pieces. It comes at the first read_within() that
  // finds nothing else to give.
  std::string typed_later;
  // The console input thrown away as typed ahead.
  std::string discarded;
  // What no read of the console has taken yet.
  std::string console_left() const {
    return console_input.substr(std::min(console_read_, console_input.size())) +
           typed_later;
  }
  // The file system gives the time of the last write as the change time
  // too, as FAT and exFAT do: a time set back puts both back.
  bool change_time_is_write_time = false;
  // Sets the time of a file's last write, as a program that copies a file
  // with its times does; its change time moves on all the same, unless
  // change_time_is_write_time.
  void set_write_time(const std::string& name, const File_time& modified);
  File_time write_time(const std::string& name) {
    return info_of(name).modified;
  }
  // Who may read and write a file: a new one gets 0644, as under a umask
  // of 022, until set_permissions() gives it others.
  void set_permission_bits(const std::string& name, unsigned permissions) {
    permissions_[name] = permissions;
  }
  unsigned permission_bits(const std::string& name) {
    return info_of(name).permissions;
  }

  // The files.
  Status open_file(const char* name, System::Access access, int& fd,
                   std::string& new_entry) override;
  void use_binary(int) override {}
  bool can_read(int fd) override;
  Status describe(int fd, System::File_info& info) override;
  Status describe_named(const char* name, System::File_info& info) override;
  Status lock_file(int fd, System::Lock_mode mode) override;
  Status empty_file(int fd) override;
  Status read_some(int fd, char* buffer, std::size_t size) override;
  Status write_some(int fd, const char* data, std::size_t size) override;
  Status read_at(int fd, long long offset, char* buffer,
                 std::size_t size) override;
  Status wait_until_ready(int fd, bool for_writing) override;
  Status truncate_to(int fd, long long size) override;
  Status sync_file(int fd, const std::string& new_entry) override;
  Status close_file(int fd) override;
  Status remove_file(const char* name) override;
  Status replace_file(const char* from, const char* to) override;
  Status set_permissions(int fd, unsigned permissions) override;
  Status copy_some(int from, int to, std::size_t size) override;

  // The terminal.
  bool is_terminal(int fd) override;
  int terminal_columns(int fd) override;
  Status terminal_modes(int fd, Terminal_modes& modes) override;
  Status set_terminal_modes(int fd, const Terminal_modes& modes) override;
  Status keep_terminal_modes(int fd) override;
  Status put_back_terminal_modes() override;
  Status read_within(int fd, char* buffer, std::size_t size,
                     int milliseconds) override;
  Status discard_typed_ahead(int fd) override;

  // The process.
  void prepare_process() override {}
  const char* line_end() const override { return "\n"; }
  const char* own_help_option() const override { return nullptr; }
  // Every failure in memory is planted with the runtime's numbers.
  int runtime_error_of(const Status& failure) const override {
    return failure.origin == Status::Origin::runtime ? failure.error : 0;
  }
  void hold_ending_signals() override { signals_held = true; }
  void release_ending_signals() override { signals_held = false; }
  void say_when_ended(const char* words, std::size_t size) override {
    words_when_ended = words ? std::string(words, size) : std::string();
    ++words_when_ended_set;
  }
  bool paused_own_way() override;
  bool console_closes_at_the_end(int input) override;
  Status set_console_code_pages(Code_page page) override;
  Status put_back_console_code_pages() override;

 private:
  // What a lock of an open file keeps out.
  enum class Held { nothing, writers, everyone };
  struct Open_file {
    std::string name;  // empty once closed
    System::Access access = System::Access::read;
    std::size_t offset = 0;
    Held held = Held::nothing;  // by its lock, until it is closed
  };
  Open_file* file_of(int fd);
  Status no_terminal(int fd);
  Status read_console(char* buffer, std::size_t size);
  Status read_pipe(const std::string& name, char* buffer, std::size_t size);
  Status write_pipe(const std::string& name, const char* data,
                    std::size_t size);
  std::size_t copy_out(const Open_file& file, std::size_t offset, char* buffer,
                       std::size_t size);
  std::size_t room_at(const std::string& contents, std::size_t offset) const;
  System::File_info info_of(const std::string& name);
  // A name gone from its folder, with its identity and times.
  void forget(const std::string& name);

  std::size_t console_read_ = 0;
  // The terminal was waited on with nothing more to give: the operator has
  // gone, and its reads give the end.
  bool console_hung_up_ = false;
  Terminal_modes kept_;
  std::vector<Open_file> open_files_;
  // Each file's number, given when it is first met, and its two times: the
  // clock moves on at every change and every time set, and a file never
  // changed has both at 0.
  void changed(const std::string& name);
  std::map<std::string, unsigned long long> file_numbers_;
  unsigned long long numbers_given_ = 0;
  std::map<std::string, File_time> write_times_;
  std::map<std::string, unsigned> permissions_;
  std::map<std::string, File_time> change_times_;
  long long clock_ = 0;
};

#endif  // DOUBLES_FAKE_SYSTEM_H_
