// A system that hands every call on to another, unchanged: the base of a
// system that changes a few calls of a real one, as a test does to fail
// them, while every other call reaches the real system as it stands.
#ifndef DOUBLES_SYSTEM_WRAPPER_H_
#define DOUBLES_SYSTEM_WRAPPER_H_

#include <cstddef>
#include <string>

#include "system.h"

class System_wrapper : public System {
 public:
  explicit System_wrapper(System& target) : target_(target) {}

  void prepare_process() override { target_.prepare_process(); }
  Status open_file(const char* name, Access access, int& fd,
                   std::string& new_entry) override {
    return target_.open_file(name, access, fd, new_entry);
  }
  const char* line_end() const override { return target_.line_end(); }
  int runtime_error_of(const Status& failure) const override {
    return target_.runtime_error_of(failure);
  }
  void use_binary(int fd) override { target_.use_binary(fd); }
  bool is_terminal(int fd) override { return target_.is_terminal(fd); }
  bool can_read(int fd) override { return target_.can_read(fd); }
  Status describe(int fd, File_info& info) override {
    return target_.describe(fd, info);
  }
  Status describe_named(const char* name, File_info& info) override {
    return target_.describe_named(name, info);
  }
  Status lock_file(int fd, Lock_mode mode) override {
    return target_.lock_file(fd, mode);
  }
  Status empty_file(int fd) override { return target_.empty_file(fd); }
  Status read_some(int fd, char* buffer, std::size_t size) override {
    return target_.read_some(fd, buffer, size);
  }
  Status write_some(int fd, const char* data, std::size_t size) override {
    return target_.write_some(fd, data, size);
  }
  Status read_at(int fd, long long offset, char* buffer,
                 std::size_t size) override {
    return target_.read_at(fd, offset, buffer, size);
  }
  Status wait_until_ready(int fd, bool for_writing) override {
    return target_.wait_until_ready(fd, for_writing);
  }
  Status truncate_to(int fd, long long size) override {
    return target_.truncate_to(fd, size);
  }
  void hold_ending_signals() override { target_.hold_ending_signals(); }
  void release_ending_signals() override { target_.release_ending_signals(); }
  void say_when_ended(const char* words, std::size_t size) override {
    target_.say_when_ended(words, size);
  }
  Status sync_file(int fd, const std::string& new_entry) override {
    return target_.sync_file(fd, new_entry);
  }
  Status close_file(int fd) override { return target_.close_file(fd); }
  Status remove_file(const char* name) override {
    return target_.remove_file(name);
  }
  Status replace_file(const char* from, const char* to) override {
    return target_.replace_file(from, to);
  }
  Status terminal_modes(int fd, Terminal_modes& modes) override {
    return target_.terminal_modes(fd, modes);
  }
  Status set_terminal_modes(int fd, const Terminal_modes& modes) override {
    return target_.set_terminal_modes(fd, modes);
  }
  Status keep_terminal_modes(int fd) override {
    return target_.keep_terminal_modes(fd);
  }
  Status put_back_terminal_modes() override {
    return target_.put_back_terminal_modes();
  }
  Status read_within(int fd, char* buffer, std::size_t size,
                     int milliseconds) override {
    return target_.read_within(fd, buffer, size, milliseconds);
  }
  Status discard_typed_ahead(int fd) override {
    return target_.discard_typed_ahead(fd);
  }
  bool paused_own_way() override { return target_.paused_own_way(); }
  bool console_closes_at_the_end(int input) override {
    return target_.console_closes_at_the_end(input);
  }

 private:
  System& target_;
};

#endif  // DOUBLES_SYSTEM_WRAPPER_H_
