// The system in memory held to the contract of every system: it answers
// each call as the real ones do, where it can show the case at all.
#include "fake_system.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system_contract.h"

namespace {

class Memory_place final : public Contract_place {
 public:
  System& system() override { return system_; }

  const char* cannot_give(Contract_need need) override {
    switch (need) {
      case Contract_need::folders:
        return "the system in memory keeps files, and no folders";
      case Contract_need::gone_reader:
        return "the system in memory has no pipes";
      case Contract_need::terminal:
      case Contract_need::not_ready_input:
      case Contract_need::full_output:
      case Contract_need::held_signals:
      case Contract_need::interrupted_read:
      case Contract_need::interrupted_write:
      case Contract_need::own_pause:
        break;
    }
    return nullptr;
  }

  void lay_file(const std::string& name, const std::string& bytes) override {
    system_.files[name] = bytes;
  }
  bool has_file(const std::string& name) override {
    return system_.files.count(name) != 0;
  }
  std::string contents_of(const std::string& name) override {
    return system_.files[name];
  }
  void make_folder(const std::string&) override {}

  // The console's input, a terminal in line mode with echo.
  int terminal() override {
    system_.console_is_terminal = true;
    return 0;
  }
  void type(const std::string& keys) override { system_.console_input += keys; }

  // A file whose first read finds the descriptor made non-blocking, as a
  // plan tells the system in memory.
  int input_not_ready() override {
    return opened_with_plan(
        "pipe", System::Access::read,
        {{System_call::read_some, "pipe", 1, Call_fault::not_ready}});
  }
  void make_ready(const std::string& bytes) override {
    system_.files["pipe"] = bytes;
  }

  // A file whose first read a plan interrupts.
  int input_interrupted() override {
    return opened_with_plan(
        "slow", System::Access::read,
        {{System_call::read_some, "slow", 1, Call_fault::interrupted}});
  }

  // A file whose first write a plan cuts short and whose second finds the
  // descriptor made non-blocking.
  int output_soon_full() override {
    return opened_with_plan(
        "full", System::Access::write,
        {{System_call::write_some, "full", 1, Call_fault::short_write, 4096},
         {System_call::write_some, "full", 2, Call_fault::not_ready}});
  }
  void make_room() override {}

  int output_interrupted() override {
    return opened_with_plan(
        "slow", System::Access::write,
        {{System_call::write_some, "slow", 1, Call_fault::interrupted}});
  }

  bool ending_signals_held() override { return system_.signals_held; }
  int pipe_without_reader() override { return -1; }

 private:
  // The file `name`, empty, opened for `access` under a plan of faults.
  int opened_with_plan(const char* name, System::Access access,
                       std::vector<Planned_fault> plan) {
    system_.files[name] = "";
    system_.faults = std::move(plan);
    int fd = -1;
    std::string new_entry;
    system_.open_file(name, access, fd, new_entry);
    return fd;
  }

  Fake_system system_;
};

std::unique_ptr<Contract_place> memory_place() {
  return std::make_unique<Memory_place>();
}

INSTANTIATE_TEST_SUITE_P(InMemory, SystemContract,
                         testing::Values(Contract_system{"memory",
                                                         &memory_place, "\n"}));

}  // namespace
