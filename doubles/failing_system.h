// A system over another, real or in memory, that fails the calls a plan
// names, in the ways it names, and hands every other call on as it stands:
// so that a sweep of faults meets the real system's answers everywhere
// else. It is the one place where a test fails a call. It counts every
// call it is handed, by kind and target, and logs them in order: a call's
// target is the name that a descriptor was opened by, standard error, or
// the console for the other standard streams. A call that meets a fault
// answers as planned_answer() says, whatever the state below.
#ifndef DOUBLES_FAILING_SYSTEM_H_
#define DOUBLES_FAILING_SYSTEM_H_

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "planned_fault.h"
#include "system_wrapper.h"

class Failing_system final : public System_wrapper, public Fault_plan {
 public:
  explicit Failing_system(System& target, std::vector<Planned_fault> plan = {})
      : System_wrapper(target) {
    faults = std::move(plan);
  }

  // True while one of its calls runs, the call below included: what is
  // allocated then is the test's systems', not the program's.
  bool inside_a_call() const { return calls_running_ > 0; }

  // The files.
  Status open_file(const char* name, Access access, int& fd,
                   std::string& new_entry) override;
  bool can_read(int fd) override;
  Status describe(int fd, File_info& info) override;
  Status describe_named(const char* name, File_info& info) override;
  Status lock_file(int fd, Lock_mode mode) override;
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

  // The process: its two questions, each answered no when it fails.
  bool paused_own_way() override;
  bool console_closes_at_the_end(int input) override;
  Status set_console_code_pages(Code_page page) override;
  Status put_back_console_code_pages() override;

 private:
  class Inside;
  std::string target_of(int fd) const;
  const Planned_fault* fault_for(System_call call, const std::string& target) {
    return meet(call, target);
  }
  const Planned_fault* fault_for(System_call call, int fd) {
    return meet(call, target_of(fd));
  }

  std::map<int, std::string> names_;  // of the descriptors opened here
  int calls_running_ = 0;
};

#endif  // DOUBLES_FAILING_SYSTEM_H_
