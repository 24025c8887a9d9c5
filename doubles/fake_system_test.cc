// The system in memory held to the contract of every system: it answers
// each call as the real ones do, where it can show the case at all.
#include "fake_system.h"

#include <memory>
#include <string>
#include <vector>

#include "failing_system.h"
#include "system_contract_test.h"

namespace {

class Memory_place final : public Contract_place {
 public:
  System& system() override { return system_; }

  const char* cannot_give(Contract_need need) override {
    switch (need) {
      case Contract_need::folders:
        return "the system in memory keeps files, and no folders";
      case Contract_need::gone_reader:
        return "the pipes in memory have no reader to go";
      case Contract_need::interrupted_read:
      case Contract_need::interrupted_write:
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

std::unique_ptr<Contract_place> memory_place() {
  return std::make_unique<Memory_place>();
}

INSTANTIATE_TEST_SUITE_P(InMemory, SystemContract,
                         testing::Values(Contract_system{"memory",
                                                         &memory_place, "\n"}));

// What a call answered, all of it.
std::string told(const Status& status) {
  return std::to_string(static_cast<int>(status.code)) + "/" +
         std::to_string(static_cast<int>(status.origin)) + "/" +
         std::to_string(status.error) + "/" + std::to_string(status.moved) +
         " ";
}
std::string told(bool answer) { return answer ? "yes " : "no "; }
std::string told(int number) { return std::to_string(number) + " "; }

// Every call of the seam once, on a list, an output and the console, and
// what each answered.
std::string every_call_answered(System& system) {
  std::string answers;
  int in = -1;
  int out = -1;
  std::string entry;
  System::File_info info;
  System::Terminal_modes modes;
  char buffer[8];
  answers += told(system.open_file("in.dat", System::Access::read, in, entry));
  answers +=
      told(system.open_file("out.dat", System::Access::write, out, entry));
  answers += told(system.can_read(0));
  answers += told(system.describe(in, info));
  answers += told(system.describe(0, info));
  answers += told(system.describe_named("in.dat", info));
  answers += told(system.lock_file(out, System::Lock_mode::exclusive));
  answers += told(system.empty_file(out));
  answers += told(system.write_some(out, "abc", 3));
  answers += told(system.truncate_to(out, 1));
  answers += told(system.read_some(in, buffer, sizeof buffer));
  answers += told(system.read_at(in, 0, buffer, sizeof buffer));
  answers += told(system.wait_until_ready(in, false));
  answers += told(system.sync_file(out, entry));
  answers += told(system.set_permissions(out, 0600));
  answers += told(system.copy_some(in, out, 3));
  answers += told(system.is_terminal(0));
  answers += told(system.terminal_columns(0));
  answers += told(system.terminal_modes(0, modes));
  answers += told(system.keep_terminal_modes(0));
  answers += told(system.set_terminal_modes(0, modes));
  answers += told(system.read_within(0, buffer, sizeof buffer, 0));
  answers += told(system.discard_typed_ahead(0));
  answers += told(system.put_back_terminal_modes());
  answers += told(system.paused_own_way());
  answers += told(system.set_console_code_pages(System::Code_page::utf8));
  answers += told(system.put_back_console_code_pages());
  answers += told(system.console_closes_at_the_end(0));
  answers += told(system.close_file(in));
  answers += told(system.close_file(out));
  answers += told(system.replace_file("out.dat", "out.bak"));
  answers += told(system.remove_file("in.dat"));
  return answers;
}

// What each kind of call is made on in every_call_answered(): a file's
// calls on the list or the output, every other call on the console.
std::string target_in_the_script(System_call call) {
  if (role_of(call) != Role::files || call == System_call::can_read) {
    return fake_console;
  }
  switch (call) {
    case System_call::lock_file:
    case System_call::empty_file:
    case System_call::write_some:
    case System_call::truncate_to:
    case System_call::sync_file:
    case System_call::set_permissions:
    case System_call::copy_some:
      return "out.dat";
    case System_call::replace_file:
      return "out.bak";
    default:
      return "in.dat";
  }
}

// The same plan, for any call and any way of failing, answers the same in
// memory as over a system that hands the calls on (as the sweep over the
// real system has it): every call is counted, and a fault met answers as
// planned, on a console that is a terminal and on one that is not.
TEST(OnePlan, MeansTheSameInMemoryAndOverAWrapper) {
  const Call_fault ways[] = {
      Call_fault::fails,       Call_fault::interrupted, Call_fault::not_ready,
      Call_fault::short_write, Call_fault::no_space,    Call_fault::io_error,
      Call_fault::hung_up,     Call_fault::lock_held,   Call_fault::no_locks};
  auto set_up = [](Fake_system& system, bool terminal) {
    system.files["in.dat"] = "S042\r\n";
    system.console_input = "k";
    system.console_is_terminal = terminal;
    system.console_of_its_own = true;
    system.has_own_pause = true;
  };
  for (bool terminal : {true, false}) {
    for (std::size_t kind = 0; kind < system_call_kinds; ++kind) {
      const auto call = static_cast<System_call>(kind);
      const std::string target = target_in_the_script(call);
      for (Call_fault way : ways) {
        const std::vector<Planned_fault> plan = {{call, target, 1, way, 1}};
        Fake_system alone;
        set_up(alone, terminal);
        alone.faults = plan;
        Fake_system under;
        set_up(under, terminal);
        Failing_system over(under, plan);
        const std::string what = std::string(call_name(call)) + " of " +
                                 target + ", way " +
                                 std::to_string(static_cast<int>(way)) +
                                 (terminal ? ", a terminal" : ", no terminal");
        EXPECT_EQ(every_call_answered(alone), every_call_answered(over))
            << what;
        EXPECT_EQ(alone.log, over.log) << what;
        EXPECT_EQ(alone.files, under.files) << what;
      }
    }
  }
}

}  // namespace
