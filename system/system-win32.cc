// The system calls of Os_file on Windows: runtime descriptors in binary mode,
// so that the runtime translates nothing and the text streams above see the
// bytes as stored.
#include "system-win32.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "system.h"

namespace {

// The runtime reads and writes at most INT_MAX bytes a call.
unsigned int chunk(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// The run's lock covers one byte far beyond any data, so that it keeps out a
// second writer and no reader: Windows locks are enforced on the bytes they
// cover.
constexpr DWORD lock_offset_high = 0x7fffffff;

OVERLAPPED lock_place() {
  OVERLAPPED place{};
  place.Offset = 0;
  place.OffsetHigh = lock_offset_high;
  return place;
}

using File_info = System::File_info;
using Kind = System::Kind;
using Terminal_modes = System::Terminal_modes;

// What a call of Windows' own did; GetLastError() tells why it failed.
Status done_if_windows(bool succeeded) {
  return succeeded
             ? Status::done()
             : Status::failed_by_system(static_cast<int>(::GetLastError()));
}
// A call that this system does not have.
Status not_here() { return Status::failed(ENOSYS); }

// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
constexpr DWORD disk_quota_exceeded = 1295;

// A runtime call that failed, by the system's own number where the
// runtime saw one: the runtime turns some, a full disk among them under
// some runtimes, into a number of its own that says less.
Status failed_in_runtime(unsigned long system_error) {
  return system_error != 0
             ? Status::failed_by_system(static_cast<int>(system_error))
             : Status::failed(errno);
}

// What the runtime's _open did. It turns a file that another program holds
// without sharing into EACCES, as it does one that may not be opened: the
// system's own number tells the two apart.
Status opened_by_runtime(int fd) {
  if (fd >= 0) return Status::done();
  const unsigned long system_error = _doserrno;
  if (system_error == ERROR_SHARING_VIOLATION ||
      system_error == ERROR_LOCK_VIOLATION) {
    return Status::failed_by_system(static_cast<int>(system_error));
  }
  return Status::failed(errno);
}

constexpr int last_standard_stream = 2;

// Moves a descriptor that took the place of a standard stream the program
// was started without above them, so that console input and output never
// reach a data file. The runtime gives the lowest free number, so each copy
// takes the next one until one lies above; none is inherited.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > last_standard_stream) return fd;
  int moved = above_standard_streams(::_dup(fd));
  ::_close(fd);
  if (moved >= 0) {
    ::SetHandleInformation(handle_of(moved), HANDLE_FLAG_INHERIT, 0);
  }
  return moved;
}

// A standard stream that the program was started without has no handle.
bool has_handle(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         handle != reinterpret_cast<HANDLE>(-2);  // no console stream
}

unsigned long long joined(DWORD high, DWORD low) {
  return (static_cast<unsigned long long>(high) << 32) | low;
}

// A time of the file system, in its units of 100 ns since 1601, as seconds
// and the rest apart, as every system keeps them.
System::File_time time_of(unsigned long long units) {
  constexpr unsigned long long per_second = 10000000;
  return {static_cast<long long>(units / per_second),
          static_cast<long long>(units % per_second)};
}

// What a disk file is; false when the system cannot tell.
bool describe_disk_file(HANDLE handle, File_info& info) {
  BY_HANDLE_FILE_INFORMATION file{};
  if (!::GetFileInformationByHandle(handle, &file)) return false;
  info.kind = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                  ? Kind::directory
                  : Kind::regular;
  info.volume = file.dwVolumeSerialNumber;
  info.number = joined(file.nFileIndexHigh, file.nFileIndexLow);
  info.size =
      static_cast<long long>(joined(file.nFileSizeHigh, file.nFileSizeLow));
  info.modified = time_of(joined(file.ftLastWriteTime.dwHighDateTime,
                                 file.ftLastWriteTime.dwLowDateTime));
  // The change time, where the file system keeps one; where it cannot be
  // had, it stays 0 and tells nothing.
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                     sizeof basic)) {
    info.changed =
        time_of(static_cast<unsigned long long>(basic.ChangeTime.QuadPart));
  }
  return true;
}

bool is_disk_file(int fd) {
  return ::GetFileType(handle_of(fd)) == FILE_TYPE_DISK;
}

// Ctrl+C or Ctrl+Break that came while the ending signals were held.
volatile LONG interrupt_held = 0;

// What an event that ends the program says first (say_when_ended()).
const char* volatile words_when_ended = nullptr;
volatile DWORD words_size = 0;

void say_words_when_ended() {
  const char* words = words_when_ended;
  DWORD put = 0;
  if (words) {
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), words, words_size, &put,
                nullptr);
  }
}

// The console's code pages from before the run's change, while it holds.
volatile UINT kept_output_page = 0;
volatile UINT kept_input_page = 0;
volatile LONG pages_changed = 0;

void put_back_pages_now() {
  if (::InterlockedExchange(&pages_changed, 0) == 0) return;
  ::SetConsoleOutputCP(kept_output_page);
  ::SetConsoleCP(kept_input_page);
}

// Ctrl+C, Ctrl+Break or a closed window while the code pages are changed:
// they are put back, and the next handler goes on.
BOOL WINAPI put_back_pages_then_end(DWORD) {
  put_back_pages_now();
  return FALSE;
}

}  // namespace

// The next handler is the system's own, at the last, which ends the
// program.
BOOL WINAPI windows_system::say_then_end(DWORD) {
  say_words_when_ended();
  return FALSE;
}

BOOL WINAPI windows_system::hold_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ::InterlockedExchange(&interrupt_held, 1);
  return TRUE;
}

namespace {

using windows_system::hold_interrupt;
using windows_system::say_then_end;

class Windows_system final : public System {
 public:
  void prepare_process() override;
  Status open_file(const char* name, System::Access access, int& fd,
                   std::string& new_entry) override;
  const char* line_end() const override { return "\r\n"; }
  const char* own_help_option() const override { return "/?"; }
  int runtime_error_of(const Status& failure) const override;
  void use_binary(int fd) override { ::_setmode(fd, _O_BINARY); }
  bool is_terminal(int fd) override { return ::_isatty(fd) != 0; }
  int terminal_columns(int fd) override;
  bool can_read(int fd) override;
  Status describe(int fd, File_info& info) override;
  Status describe_named(const char* name, File_info& info) override;
  Status lock_file(int fd, System::Lock_mode mode) override;
  Status empty_file(int fd) override { return truncate_to(fd, 0); }
  Status read_some(int fd, char* buffer, std::size_t size) override;
  Status write_some(int fd, const char* data, std::size_t size) override;
  Status read_at(int fd, long long offset, char* buffer,
                 std::size_t size) override;
  // A Windows console or pipe is never non-blocking.
  Status wait_until_ready(int, bool) override { return not_here(); }
  Status truncate_to(int fd, long long size) override;
  void hold_ending_signals() override;
  void release_ending_signals() override;
  void say_when_ended(const char* words, std::size_t size) override;
  Status sync_file(int fd, const std::string& new_entry) override;
  Status close_file(int fd) override;
  Status remove_file(const char* name) override {
    return Status::done_if(::_unlink(name) == 0 || errno == ENOENT, errno);
  }
  // A file's rights are its folder's, which a new file inherits; the one
  // bit of its own, read-only, an output opened for writing never has.
  Status set_permissions(int, unsigned) override { return Status::done(); }
  // No call of Windows copies between two open files, and CopyFileEx
  // opens them itself, with no regard to the output's lock.
  Status copy_some(int, int, std::size_t) override { return not_here(); }
  // The move is on disk when it returns.
  Status replace_file(const char* from, const char* to) override {
    return done_if_windows(
        ::MoveFileExA(from, to,
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
  }
  // A console's line input is left as the caller set it: the system's own
  // line input already ends an answer at Enter. So it has no modes here.
  Status terminal_modes(int, Terminal_modes&) override { return not_here(); }
  Status set_terminal_modes(int, const Terminal_modes&) override {
    return not_here();
  }
  Status keep_terminal_modes(int) override { return not_here(); }
  Status put_back_terminal_modes() override { return Status::done(); }
  Status read_within(int, char*, std::size_t, int) override {
    return not_here();
  }
  Status discard_typed_ahead(int) override { return not_here(); }
  bool paused_own_way() override;
  bool console_closes_at_the_end(int input) override;
  Status set_console_code_pages(Code_page page) override;
  Status put_back_console_code_pages() override;
};

// The runtime's own mapping of the system's numbers, for the causes that an
// operator is told apart; every other one is left unnamed.
int Windows_system::runtime_error_of(const Status& failure) const {
  if (failure.origin == Status::Origin::runtime) return failure.error;
  if (failure.origin != Status::Origin::system) return 0;
  switch (static_cast<DWORD>(failure.error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case disk_quota_exceeded:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
      return EIO;
    default:
      return 0;
  }
}

// A console's line is as wide as its buffer: a longer one is wrapped there.
int Windows_system::terminal_columns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!::GetConsoleScreenBufferInfo(handle_of(fd), &screen)) return 0;
  return std::max<int>(screen.dwSize.X, 0);
}

// Neither a file-size limit nor a pipe's reader ends a Windows program.
void Windows_system::prepare_process() {}

// The system keeps a new file's name with its data (see sync_file()), so
// `new_entry` stays empty here.
Status Windows_system::open_file(const char* name, System::Access access,
                                 int& fd, std::string& new_entry) {
  new_entry.clear();
  _doserrno = 0;
  if (access == System::Access::write) {
    fd = above_standard_streams(
        ::_open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE));
    return opened_by_runtime(fd);
  }
  if (access == System::Access::create_new) {
    fd = above_standard_streams(
        ::_open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE));
    return opened_by_runtime(fd);
  }
  fd = above_standard_streams(
      ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  return opened_by_runtime(fd);
}

// A handle's access cannot be asked for, but a read of nothing tells on a
// disk file, where it never waits: it fails on a folder, on a file open for
// writing only, and on what wine hands on for a closed or unreadable Linux
// stream. A console or a pipe, where even that read may wait, is taken as
// one that can be read.
bool Windows_system::can_read(int fd) {
  HANDLE handle = handle_of(fd);
  if (!has_handle(handle)) return false;
  if (!is_disk_file(fd)) return true;
  char none = 0;
  DWORD got = 0;
  return ::ReadFile(handle, &none, 0, &got, nullptr) != 0;
}

// Only disk files are compared: any other handle is taken as a device, and
// so is a standard stream that the system cannot identify (as one that wine
// hands on from a Linux parent). A file opened here always can be.
Status Windows_system::describe(int fd, File_info& info) {
  info = File_info{};
  HANDLE handle = handle_of(fd);
  if (!has_handle(handle)) return Status::done();
  if (is_disk_file(fd) && describe_disk_file(handle, info))
    return Status::done();
  info = File_info{};
  info.kind = Kind::device;
  return done_if_windows(!is_disk_file(fd) || fd <= last_standard_stream);
}

// The file is opened for no access at all, which no other open's sharing
// refuses.
Status Windows_system::describe_named(const char* name, File_info& info) {
  info = File_info{};
  HANDLE named = ::CreateFileA(
      name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Status::done();
    }
    return Status::failed_by_system(static_cast<int>(error));
  }
  bool described = describe_disk_file(named, info);
  Status told = done_if_windows(described);
  ::CloseHandle(named);
  return told;
}

Status Windows_system::lock_file(int fd, System::Lock_mode mode) {
  OVERLAPPED place = lock_place();
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (mode == System::Lock_mode::exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (::LockFileEx(handle_of(fd), flags, 0, 1, 0, &place))
    return Status::done();
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION) return Status::of(Status::Code::held);
  // A file system or a redirector that gives no locks; any other answer is
  // a failure of the file.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_CALL_NOT_IMPLEMENTED) {
    return Status::of(Status::Code::no_locks, static_cast<int>(error),
                      Status::Origin::system);
  }
  return Status::failed_by_system(static_cast<int>(error));
}

// The runtime's calls are never interrupted, and a Windows console or pipe
// is never non-blocking.
Status Windows_system::read_some(int fd, char* buffer, std::size_t size) {
  int got = ::_read(fd, buffer, chunk(size));
  if (got < 0) return Status::failed(errno);
  return Status::done(static_cast<std::size_t>(got));
}

Status Windows_system::write_some(int fd, const char* data, std::size_t size) {
  _doserrno = 0;
  int put = ::_write(fd, data, chunk(size));
  if (put < 0) return failed_in_runtime(_doserrno);
  return Status::done(static_cast<std::size_t>(put));
}

// The runtime has no read at an offset: the position is moved there for
// the read, and back after it.
Status Windows_system::read_at(int fd, long long offset, char* buffer,
                               std::size_t size) {
  const long long position = ::_lseeki64(fd, 0, SEEK_CUR);
  if (position < 0 || ::_lseeki64(fd, offset, SEEK_SET) != offset) {
    return Status::failed(errno);
  }
  int got = ::_read(fd, buffer, chunk(size));
  const int error = errno;
  const bool back = ::_lseeki64(fd, position, SEEK_SET) == position;
  if (got < 0) return Status::failed(error);
  if (!back) return Status::failed(errno);
  return Status::done(static_cast<std::size_t>(got));
}

// A descriptor that is not open is refused first: not every runtime's
// _chsize_s tells one.
Status Windows_system::truncate_to(int fd, long long size) {
  if (!has_handle(handle_of(fd))) return Status::failed(EBADF);
  return Status::done_if(
      ::_chsize_s(fd, size) == 0 && ::_lseeki64(fd, size, SEEK_SET) == size,
      errno);
}

// Ctrl+C and Ctrl+Break are noted while held and end the program at the
// release, as their default handler would have. A close of the console's
// window cannot be held: the system ends the program whatever a handler
// does.
void Windows_system::hold_ending_signals() {
  ::InterlockedExchange(&interrupt_held, 0);
  ::SetConsoleCtrlHandler(hold_interrupt, TRUE);
}

void Windows_system::release_ending_signals() {
  ::SetConsoleCtrlHandler(hold_interrupt, FALSE);
  if (::InterlockedExchange(&interrupt_held, 0) != 0) {
    say_words_when_ended();
    put_back_pages_now();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
}

// The handler is added once, while there are words; the one that holds
// Ctrl+C while a line goes out comes after it, so it is asked first.
void Windows_system::say_when_ended(const char* words, std::size_t size) {
  const bool had_words = words_when_ended != nullptr;
  words_size = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  words_when_ended = words;
  if (had_words != (words != nullptr)) {
    ::SetConsoleCtrlHandler(say_then_end, words != nullptr);
  }
}

// Flushing a file puts its data and its entry in the directory on disk.
Status Windows_system::sync_file(int fd, const std::string& /*new_entry*/) {
  return done_if_windows(::FlushFileBuffers(handle_of(fd)) != 0);
}

Status Windows_system::close_file(int fd) {
  // The lock is let go first, so that a run started right after this one
  // never finds it still held.
  OVERLAPPED place = lock_place();
  ::UnlockFileEx(handle_of(fd), 0, 1, 0, &place);
  return Status::done_if(::_close(fd) == 0, errno);
}

}  // namespace

bool windows_system::is_full_path(const std::wstring& path) {
  auto is_slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const bool drive = path.size() >= 3 && path[1] == L':' && is_slash(path[2]);
  const bool share = path.size() >= 2 && is_slash(path[0]) && is_slash(path[1]);
  return drive || share;
}

std::vector<std::wstring> windows_system::pause_interpreters(
    const std::wstring& comspec, const std::wstring& system_folder) {
  std::vector<std::wstring> interpreters;
  if (is_full_path(comspec)) interpreters.push_back(comspec);
  if (!system_folder.empty()) {
    interpreters.push_back(system_folder + L"\\cmd.exe");
  }
  return interpreters;
}

namespace {

// The machine owner's COMSPEC; empty where it is not set, or too long.
std::wstring comspec_setting() {
  wchar_t setting[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"COMSPEC", setting, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(setting, length)
                                         : std::wstring();
}

// The system's own folder; empty where it cannot be known.
std::wstring system_folder() {
  wchar_t folder[MAX_PATH];
  const UINT size = ::GetSystemDirectoryW(folder, MAX_PATH);
  return size > 0 && size < MAX_PATH ? std::wstring(folder, size)
                                     : std::wstring();
}

// Starts `interpreter` with its "pause" and waits for it; false where it
// cannot be started.
bool paused_by(const std::wstring& interpreter) {
  std::wstring command = windows_system::pause_command_line(interpreter);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(interpreter.c_str(), &command[0], nullptr, nullptr,
                        TRUE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ::WaitForSingleObject(started.hProcess, INFINITE);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return true;
}

}  // namespace

std::wstring windows_system::pause_command_line(
    const std::wstring& interpreter) {
  return L"\"" + interpreter + L"\" /c pause";
}

namespace {

// The command interpreter's own "pause", its prompt and its key its own;
// the run waits for it to end. The first of pause_interpreters() that
// starts pauses, so that an owner's COMSPEC that cannot be started still
// leaves the window open; where none can, the program's own pause serves.
// It inherits the console as the runtime's system() would give it; no data
// file is open by then, and none is ever inherited.
bool Windows_system::paused_own_way() {
  for (const std::wstring& interpreter :
       windows_system::pause_interpreters(comspec_setting(), system_folder())) {
    if (paused_by(interpreter)) return true;
  }
  return false;
}

// Explorer gives a program a console of its own, and the window goes with
// the last process on it; one started from a command prompt or a script
// shares that console with its parent.
bool Windows_system::console_closes_at_the_end(int input) {
  DWORD processes[2];
  return ::_isatty(input) != 0 && ::GetConsoleProcessList(processes, 2) == 1;
}

// The pages are kept at the first change only, so that a second change is
// put back to the console's own. The handler that puts them back is added
// before the change, and goes after the last put back.
Status Windows_system::set_console_code_pages(Code_page page) {
  const UINT output = ::GetConsoleOutputCP();
  const UINT input = ::GetConsoleCP();
  if (output == 0 || input == 0) return done_if_windows(false);
  const UINT wanted = page == Code_page::utf8 ? CP_UTF8 : ::GetACP();
  if (output == wanted && input == wanted) return Status::done();
  if (pages_changed == 0) {
    kept_output_page = output;
    kept_input_page = input;
    ::SetConsoleCtrlHandler(put_back_pages_then_end, TRUE);
    ::InterlockedExchange(&pages_changed, 1);
  }
  if (::SetConsoleOutputCP(wanted) && ::SetConsoleCP(wanted)) {
    return Status::done();
  }
  const Status failed = done_if_windows(false);
  put_back_console_code_pages();
  return failed;
}

Status Windows_system::put_back_console_code_pages() {
  put_back_pages_now();
  ::SetConsoleCtrlHandler(put_back_pages_then_end, FALSE);
  return Status::done();
}

}  // namespace

System& this_system() {
  static Windows_system system;
  return system;
}
