// A system that hands every call on to another, unchanged, role by role:
// the base of a system that changes a few calls of a real one, as a test
// does to fail them, while every other call reaches the real system as it
// stands.
#ifndef DOUBLES_SYSTEM_WRAPPER_H_
#define DOUBLES_SYSTEM_WRAPPER_H_

#include <cstddef>
#include <string>

#include "system.h"

// Holds one reference for each role, and every override passes its arguments to the call of the
// same name there and returns the answer as it came. It keeps no descriptors, modes or counts
// itself, so all such state lives in the targets. A derived class overrides the calls it changes
// and reaches the target through the base's version, such as System_wrapper::read_some(). Calls
// that a target makes on itself do not come back through the wrapper.
class System_wrapper : public System {
 public:
  // One object serves as all three roles, so what its files, terminal and process share stays in
  // one place.
  explicit System_wrapper(System& target)
      : System_wrapper(target, target, target) {}
  // Each role from a system of its own: real files under a terminal in
  // memory, say.
  System_wrapper(Files& files, Terminal& terminal, Process& process)
      : files_(files), terminal_(terminal), process_(process) {}

  // The files.
  Status open_file(const char* name, Access access, int& fd,
                   std::string& new_entry) override {
    // The target writes straight into the caller's fd and new_entry; an override that answers
    // without coming here must leave them in a fit state itself.
    return files_.open_file(name, access, fd, new_entry);
  }
  void use_binary(int fd) override { files_.use_binary(fd); }
  bool can_read(int fd) override { return files_.can_read(fd); }
  Status describe(int fd, File_info& info) override {
    return files_.describe(fd, info);
  }
  Status describe_named(const char* name, File_info& info) override {
    return files_.describe_named(name, info);
  }
  Status lock_file(int fd, Lock_mode mode) override {
    return files_.lock_file(fd, mode);
  }
  Status empty_file(int fd) override { return files_.empty_file(fd); }
  Status read_some(int fd, char* buffer, std::size_t size) override {
    return files_.read_some(fd, buffer, size);
  }
  Status write_some(int fd, const char* data, std::size_t size) override {
    // A short write is not continued here: if the target moves 3 of 10 bytes, the caller learns
    // that and must send the other 7.
    return files_.write_some(fd, data, size);
  }
  Status read_at(int fd, long long offset, char* buffer,
                 std::size_t size) override {
    return files_.read_at(fd, offset, buffer, size);
  }
  Status wait_until_ready(int fd, bool for_writing) override {
    return files_.wait_until_ready(fd, for_writing);
  }
  Status truncate_to(int fd, long long size) override {
    return files_.truncate_to(fd, size);
  }
  Status sync_file(int fd, const std::string& new_entry) override {
    return files_.sync_file(fd, new_entry);
  }
  Status close_file(int fd) override { return files_.close_file(fd); }
  Status remove_file(const char* name) override {
    return files_.remove_file(name);
  }
  Status replace_file(const char* from, const char* to) override {
    return files_.replace_file(from, to);
  }
  Status set_permissions(int fd, unsigned permissions) override {
    return files_.set_permissions(fd, permissions);
  }
  Status copy_some(int from, int to, std::size_t size) override {
    return files_.copy_some(from, to, size);
  }

  // The terminal.
  bool is_terminal(int fd) override { return terminal_.is_terminal(fd); }
  int terminal_columns(int fd) override {
    return terminal_.terminal_columns(fd);
  }
  Status terminal_modes(int fd, Terminal_modes& modes) override {
    return terminal_.terminal_modes(fd, modes);
  }
  Status set_terminal_modes(int fd, const Terminal_modes& modes) override {
    return terminal_.set_terminal_modes(fd, modes);
  }
  Status keep_terminal_modes(int fd) override {
    return terminal_.keep_terminal_modes(fd);
  }
  Status put_back_terminal_modes() override {
    // No descriptor is passed, so this relies on the same terminal_ having received
    // keep_terminal_modes() before.
    return terminal_.put_back_terminal_modes();
  }
  Status read_within(int fd, char* buffer, std::size_t size,
                     int milliseconds) override {
    // This reads from terminal_, but read_some() reads from files_: with separate systems, the
    // same descriptor number can give bytes from two different inputs.
    return terminal_.read_within(fd, buffer, size, milliseconds);
  }
  Status discard_typed_ahead(int fd) override {
    return terminal_.discard_typed_ahead(fd);
  }

  // The process.
  void prepare_process() override { process_.prepare_process(); }
  const char* line_end() const override { return process_.line_end(); }
  const char* own_help_option() const override {
    return process_.own_help_option();
  }
  int runtime_error_of(const Status& failure) const override {
    // The failure may come from files_ or terminal_, yet process_ interprets it; Fake_system, for
    // one, gives 0 unless its origin is the runtime.
    return process_.runtime_error_of(failure);
  }
  // Only process_ learns of the hold: a separate Fake_system behind files_ does not have its
  // signals_held set by this.
  void hold_ending_signals() override { process_.hold_ending_signals(); }
  void release_ending_signals() override { process_.release_ending_signals(); }
  void say_when_ended(const char* words, std::size_t size) override {
    // A null `words` is handed on unchecked; Fake_system takes it as no words.
    process_.say_when_ended(words, size);
  }
  bool paused_own_way() override { return process_.paused_own_way(); }
  Status set_console_code_pages(Code_page page) override {
    return process_.set_console_code_pages(page);
  }
  Status put_back_console_code_pages() override {
    return process_.put_back_console_code_pages();
  }
  bool console_closes_at_the_end(int input) override {
    return process_.console_closes_at_the_end(input);
  }

 private:
  // The three targets are not owned and must outlive the wrapper.
  Files& files_;
  Terminal& terminal_;
  Process& process_;
};

#endif  // DOUBLES_SYSTEM_WRAPPER_H_
