// The system in memory held to the contract of every system: it answers
// each call as the real ones do, where it can show the case at all.
#include "fake_system.h"

#include <memory>
#include <string>

#include "system_contract_test.h"

namespace {

class Memory_fixture final : public Contract_fixture {
 public:
  System& system() override { return system_; }

  const char* cannot_give(Contract_need need) override {
    switch (need) {
      case Contract_need::folders:
        return "the system in memory keeps files, and no folders";
      case Contract_need::gone_reader:
        return "the pipes in memory have no reader to go";
      case Contract_need::interrupted_call:
        return "the system in memory has no signals: no call of it waits, "
               "so none is interrupted";
      case Contract_need::terminal:
      case Contract_need::not_ready_input:
      case Contract_need::full_output:
      case Contract_need::held_signals:
      case Contract_need::own_pause:
      case Contract_need::permission_bits:
        break;
    }
    return nullptr;
  }

  void write_file(const std::string& name, const std::string& bytes) override {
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
    system_.console_columns = terminal_width;
    return 0;
  }
  void type(const std::string& keys) override { system_.console_input += keys; }

  // A non-blocking pipe that holds nothing yet, and one that holds less
  // than a large write gives it: each answers "not ready" as a real pipe
  // does, by itself, until bytes come or a reader makes room.
  int input_not_ready() override { return opened_pipe(System::Access::read); }
  void make_ready(const std::string& bytes) override {
    system_.files[pipe_name] = bytes;
  }
  int output_soon_full() override { return opened_pipe(System::Access::write); }
  void make_room() override { system_.files[pipe_name].clear(); }

  int input_interrupted() override { return -1; }
  int output_interrupted() override { return -1; }

  bool ending_signals_held() override { return system_.signals_held; }
  int pipe_without_reader() override { return -1; }

 private:
  static constexpr char pipe_name[] = "pipe";

  int opened_pipe(System::Access access) {
    system_.files[pipe_name] = "";
    system_.pipes[pipe_name] = 64 * 1024;
    int fd = -1;
    std::string new_entry;
    system_.open_file(pipe_name, access, fd, new_entry);
    return fd;
  }

  Fake_system system_;
};

std::unique_ptr<Contract_fixture> memory_fixture() {
  return std::make_unique<Memory_fixture>();
}

INSTANTIATE_TEST_SUITE_P(InMemory, SystemContract,
                         testing::Values(Contract_system{
                             "memory", &memory_fixture, "\n"}));

}  // namespace
