// The Windows system in this process, on files of a scratch folder, held
// to the contract of every system.
#include "system-win32.h"

#include <direct.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "system.h"
#include "system_contract_test.h"

namespace {

// A scratch folder of the test's own, under the user's temporary folder,
// made the current one for as long as the fixture lasts.
class Windows_fixture final : public Contract_fixture {
 public:
  Windows_fixture() {
    char temporary[MAX_PATH];
    DWORD length = ::GetTempPathA(MAX_PATH, temporary);
    static int made = 0;
    folder_ = std::filesystem::path(std::string(temporary, length)) /
              ("system-contract-" + std::to_string(::GetCurrentProcessId()) +
               "-" + std::to_string(++made));
    std::filesystem::create_directory(folder_);
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~Windows_fixture() override {
    for (int fd : descriptors_) ::_close(fd);
    std::filesystem::current_path(was_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  System& system() override { return this_system(); }

  const char* cannot_give(Contract_need need) override {
    switch (need) {
      case Contract_need::terminal:
        return "a unit test has no console of its own here; the console "
               "cases run the programs end to end";
      case Contract_need::not_ready_input:
      case Contract_need::full_output:
        return "the runtime's descriptors always wait";
      case Contract_need::held_signals:
        return "Ctrl+C held is only noted by the handler, which nothing "
               "outside it can ask";
      case Contract_need::interrupted_call:
        return "the runtime's reads and writes are never interrupted";
      case Contract_need::own_pause:
        return "the system's own pause waits for a key of a console";
      case Contract_need::permission_bits:
        return "a file's rights are its folder's, inherited, not bits of "
               "its own";
      case Contract_need::folders:
      case Contract_need::gone_reader:
        break;
    }
    return nullptr;
  }

  void write_file(const std::string& name, const std::string& bytes) override {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  bool has_file(const std::string& name) override {
    return ::_access(name.c_str(), 0) == 0;
  }
  std::string contents_of(const std::string& name) override {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void make_folder(const std::string& name) override {
    EXPECT_EQ(::_mkdir(name.c_str()), 0);
  }

  int terminal() override { return -1; }
  void type(const std::string&) override {}
  int input_not_ready() override { return -1; }
  int output_soon_full() override { return -1; }
  void make_room() override {}
  void make_ready(const std::string&) override {}
  bool ending_signals_held() override { return false; }
  int input_interrupted() override { return -1; }
  int output_interrupted() override { return -1; }

  int pipe_without_reader() override {
    int ends[2];
    EXPECT_EQ(::_pipe(ends, 256, _O_BINARY), 0);
    ::_close(ends[0]);
    descriptors_.push_back(ends[1]);
    return ends[1];
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path was_;
  std::vector<int> descriptors_;
};

std::unique_ptr<Contract_fixture> windows_fixture() {
  return std::make_unique<Windows_fixture>();
}

// What only this system can show: names of devices, and other programs'
// ways of sharing a file.
class WindowsSystemTest : public testing::Test {
 protected:
  void SetUp() override { fixture_ = std::make_unique<Windows_fixture>(); }
  System& system() { return this_system(); }
  std::unique_ptr<Windows_fixture> fixture_;
};

// A name that opens on a device is a device, or cannot be told: never no
// file, which would let a run write there.
TEST_F(WindowsSystemTest, ANameOfADeviceIsNeverNoFile) {
  System::File_info info;
  Status told = system().describe_named("NUL", info);
  EXPECT_FALSE(told.ok() && info.kind == System::Kind::none);
}

// Another program that holds the file and shares only its writes still
// lets the name be described: the look opens it for no access at all.
TEST_F(WindowsSystemTest, AFileSharedForWritesOnlyIsDescribed) {
  fixture_->write_file("uclass.dat", "S042\r\n");
  HANDLE held = ::CreateFileA("uclass.dat", GENERIC_WRITE, FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  System::File_info info;
  EXPECT_TRUE(system().describe_named("uclass.dat", info).ok());
  EXPECT_EQ(info.kind, System::Kind::regular);
  ::CloseHandle(held);
}

// A look at a name keeps nothing open: the file can be deleted and its
// name made again at once.
TEST_F(WindowsSystemTest, ALookAtANameKeepsNothingOpen) {
  fixture_->write_file("uclass.dat", "S042\r\n");
  System::File_info info;
  ASSERT_TRUE(system().describe_named("uclass.dat", info).ok());
  ASSERT_TRUE(::DeleteFileA("uclass.dat"));
  HANDLE made = ::CreateFileA("uclass.dat", GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
  EXPECT_NE(made, INVALID_HANDLE_VALUE) << ::GetLastError();
  if (made != INVALID_HANDLE_VALUE) ::CloseHandle(made);
}

// A lock is let go at the close even while another handle of the same
// open stays (one made by duplicating the descriptor): the next run takes
// the file at once.
TEST_F(WindowsSystemTest, ALockIsLetGoAtTheCloseWhileACopyStaysOpen) {
  fixture_->write_file("uclass.dat", "S042\r\n");
  int fd = -1;
  std::string new_entry;
  ASSERT_TRUE(system()
                  .open_file("uclass.dat", System::Access::write, fd, new_entry)
                  .ok());
  const int copy = ::_dup(fd);
  ASSERT_GE(copy, 0);
  ASSERT_TRUE(system().lock_file(fd, System::Lock_mode::exclusive).ok());
  ASSERT_TRUE(system().close_file(fd).ok());
  int next = -1;
  ASSERT_TRUE(
      system()
          .open_file("uclass.dat", System::Access::write, next, new_entry)
          .ok());
  EXPECT_TRUE(system().lock_file(next, System::Lock_mode::exclusive).ok());
  system().close_file(next);
  ::_close(copy);
}

// A program started without standard input or standard error has no
// descriptor 0 or 2: a data file opened then never takes that number, where
// the answers would be read from it or the lines aside written into it, and
// the number stays free. Each in a process of its own, which starts without
// the stream.
TEST_F(WindowsSystemTest, ADataFileNeverTakesTheNumberOfAMissingStream) {
  fixture_->write_file("class.dat", "S042\r\n");
  for (const int missing : {0, 2}) {
    EXPECT_EXIT(
        {
          ::_close(missing);
          int fd = -1;
          std::string new_entry;
          if (!this_system()
                   .open_file("class.dat", System::Access::read, fd, new_entry)
                   .ok()) {
            ::_exit(1);
          }
          if (fd <= 2) ::_exit(2);
          if (::_get_osfhandle(missing) != -1) ::_exit(3);
          // Nor does the pause's interpreter inherit it.
          DWORD flags = 0;
          const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
          if (!::GetHandleInformation(handle, &flags) ||
              (flags & HANDLE_FLAG_INHERIT) != 0) {
            ::_exit(4);
          }
          ::_exit(0);
        },
        testing::ExitedWithCode(0), "")
        << missing;
  }
}

// Ctrl+C and Ctrl+Break that come while the signals are held end the
// program at the release, with the status that they give by themselves.
// The handler is called here as the console would call it: no console of
// a test can send Ctrl+Break under every host.
TEST_F(WindowsSystemTest, CtrlCAndCtrlBreakEndTheProgramAtTheRelease) {
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    EXPECT_EXIT(
        {
          system().hold_ending_signals();
          if (!windows_system::hold_interrupt(event)) ::_exit(1);
          system().release_ending_signals();
          ::_exit(0);
        },
        testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "")
        << event;
  }
}

// The words that say where the copy is are written first, at the release
// of a Ctrl+C held, and for any event that ends the program while they
// are set (a Ctrl+C in the dialogue, the window closed).
TEST_F(WindowsSystemTest, AnEventThatEndsTheProgramSaysTheWordsFirst) {
  EXPECT_EXIT(
      {
        system().say_when_ended("copy kept\r\n", 11);
        system().hold_ending_signals();
        windows_system::hold_interrupt(CTRL_C_EVENT);
        system().release_ending_signals();
        ::_exit(0);
      },
      testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)),
      "copy kept");
  for (const DWORD event : {CTRL_C_EVENT, CTRL_CLOSE_EVENT}) {
    EXPECT_EXIT(
        {
          system().say_when_ended("copy kept\r\n", 11);
          if (windows_system::say_then_end(event)) ::_exit(1);
          ::_exit(7);
        },
        testing::ExitedWithCode(7), "copy kept")
        << event;
  }
}

// A Ctrl+C noted before a hold began (after the release of the one before)
// does not end the program at the next release.
TEST_F(WindowsSystemTest, AHoldBeginsWithNoCtrlCNoted) {
  EXPECT_EXIT(
      {
        windows_system::hold_interrupt(CTRL_C_EVENT);
        system().hold_ending_signals();
        system().release_ending_signals();
        ::_exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// The runtime's number that each of Windows' own failures is told by: the
// causes that the operator is told in words, and none for any other, which
// is told by its own number.
TEST_F(WindowsSystemTest, WindowsOwnErrorsAreToldByTheRuntimesNumbers) {
  const struct {
    DWORD error;
    int runtime;
  } rows[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EBUSY},
      {ERROR_LOCK_VIOLATION, EBUSY},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {1295, ENOSPC},  // a quota used up
      {ERROR_FILE_TOO_LARGE, EFBIG},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_CRC, EIO},
      {ERROR_NOT_READY, EIO},
      {ERROR_INVALID_PARAMETER, 0},
      {12345, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(system().runtime_error_of(
                  Status::failed_by_system(static_cast<int>(row.error))),
              row.runtime)
        << row.error;
  }
  // The runtime's own numbers stand as they are; what the program found
  // has none.
  EXPECT_EQ(system().runtime_error_of(Status::failed(ENOSPC)), ENOSPC);
  EXPECT_EQ(system().runtime_error_of(Status::found(Status::changed)), 0);
}

// The interpreters that may pause: COMSPEC only as a full path, then the
// system folder's cmd.exe; never a search, nor the working drive's root,
// and none where the system folder cannot be known and COMSPEC will not do.
TEST(PauseInterpreters, OnlyFullPathsAndTheSystemsOwn) {
  const std::wstring system32 = L"C:\\windows\\system32";
  const std::wstring cmd = system32 + L"\\cmd.exe";
  const struct {
    const wchar_t* comspec;
    std::wstring folder;
    std::vector<std::wstring> tried;
  } rows[] = {
      {L"C:\\tools\\my.exe", system32, {L"C:\\tools\\my.exe", cmd}},
      {L"\\\\server\\share\\my.exe",
       system32,
       {L"\\\\server\\share\\my.exe", cmd}},
      {L"C:\\", system32, {L"C:\\", cmd}},
      {L"\\\\", system32, {L"\\\\", cmd}},
      {L"\\dir\\cmd.exe", system32, {cmd}},  // the working drive's root
      {L"C:cmd.exe", system32, {cmd}},
      {L"ab\\cmd.exe", system32, {cmd}},
      {L"cmd.exe", system32, {cmd}},
      {L"", system32, {cmd}},
      {L"C:\\tools\\my.exe", L"", {L"C:\\tools\\my.exe"}},
      {L"", L"", {}},
      {L"\\dir\\cmd.exe", L"", {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(windows_system::pause_interpreters(row.comspec, row.folder),
              row.tried);
  }
  EXPECT_EQ(windows_system::pause_command_line(cmd),
            L"\"C:\\windows\\system32\\cmd.exe\" /c pause");
}

// A window closed, a logoff or a shutdown is the system's to handle: the
// handler takes none of them, and the release lets the program go on.
TEST_F(WindowsSystemTest, NoOtherConsoleEventIsHeld) {
  for (const DWORD event :
       {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    system().hold_ending_signals();
    EXPECT_FALSE(windows_system::hold_interrupt(event)) << event;
    system().release_ending_signals();
  }
}

// Windows has no waits for a descriptor, no copies within the system and
// no terminal modes: each answers ENOSYS, whatever the descriptor.
constexpr const char* calls_not_on_windows[] = {
    "wait_until_ready",    "copy_some",
    "terminal_modes",      "set_terminal_modes",
    "keep_terminal_modes", "read_within",
    "discard_typed_ahead", nullptr};

INSTANTIATE_TEST_SUITE_P(Windows, SystemContract,
                         testing::Values(Contract_system{
                             "windows", &windows_fixture, "\r\n",
                             calls_not_on_windows}));

}  // namespace
