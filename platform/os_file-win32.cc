// The system calls of Os_file on Windows: runtime descriptors in binary mode,
// so that the runtime translates nothing and the text streams above see the
// bytes as stored.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "os_calls.h"

namespace {

using os_calls::Sameness;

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

bool same_disk_file(HANDLE one_handle, HANDLE other_handle) {
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION other{};
  return ::GetFileInformationByHandle(one_handle, &one) &&
         ::GetFileInformationByHandle(other_handle, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh &&
         one.nFileIndexLow == other.nFileIndexLow;
}

bool is_disk_file(int fd) {
  return ::GetFileType(handle_of(fd)) == FILE_TYPE_DISK;
}

}  // namespace

namespace os_calls {

// Neither a file-size limit nor a pipe's reader ends a Windows program.
void prepare_process() {}

// The system keeps a new file's name with its data (see sync_file()), so
// `created` is not needed here.
int open_file(const char* name, Access access, bool& created) {
  created = false;
  if (access == Access::write) {
    return ::_open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
  }
  int fd = ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  struct _stat64 info {};
  if (fd >= 0 &&
      (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR)) {
    ::_close(fd);
    return -1;
  }
  return fd;
}

const char* line_end() { return "\r\n"; }

int standard_stream(Stream which) {
  int fd = 2;
  if (which == Stream::input) fd = 0;
  if (which == Stream::output) fd = 1;
  ::_setmode(fd, _O_BINARY);
  return fd;
}

bool is_terminal(int fd) { return ::_isatty(fd) != 0; }

// Disk files only: a handle that the system cannot identify (as a standard
// stream that wine passes on from a Linux parent) is taken as another file.
Sameness same_file(int fd, int other_fd) {
  return is_disk_file(fd) && same_disk_file(handle_of(fd), handle_of(other_fd))
             ? Sameness::same
             : Sameness::different;
}

// The file is opened for no access at all, which no other open's sharing
// refuses.
Sameness same_file_as_named(int fd, const char* name) {
  if (!is_disk_file(fd)) return Sameness::different;
  HANDLE named = ::CreateFileA(
      name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return Sameness::different;
  bool same = same_disk_file(handle_of(fd), named);
  ::CloseHandle(named);
  return same ? Sameness::same : Sameness::different;
}

Lock lock_for_writing(int fd) {
  if (!is_disk_file(fd)) return Lock::not_there;  // a device or a pipe
  OVERLAPPED place = lock_place();
  if (::LockFileEx(handle_of(fd),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &place)) {
    return Lock::taken;
  }
  // Only a lock held by another run stops this one.
  return ::GetLastError() == ERROR_LOCK_VIOLATION ? Lock::held
                                                  : Lock::not_there;
}

bool empty_file(int fd) {
  if (!is_disk_file(fd)) return true;
  return ::_chsize_s(fd, 0) == 0;
}

// The runtime's calls are never interrupted, and a Windows console or pipe
// is never non-blocking.
Transfer read_some(int fd, char* buffer, std::size_t size) {
  int got = ::_read(fd, buffer, chunk(size));
  if (got < 0) return {0, Trouble::failed};
  return {static_cast<std::size_t>(got), Trouble::none};
}

Transfer write_some(int fd, const char* data, std::size_t size) {
  int put = ::_write(fd, data, chunk(size));
  if (put < 0) return {0, Trouble::failed};
  return {static_cast<std::size_t>(put), Trouble::none};
}

bool wait_until_ready(int /*fd*/, bool /*for_writing*/) { return false; }

void truncate_to(int fd, long long size) {
  if (::_chsize_s(fd, size) == 0) ::_lseeki64(fd, size, SEEK_SET);
}

// Flushing a file puts its data and its entry in the directory on disk.
bool sync_file(int fd, const char* /*name*/, bool /*new_name*/) {
  return !is_disk_file(fd) || ::FlushFileBuffers(handle_of(fd));
}

bool close_file(int fd) {
  // The lock is let go first, so that a run started right after this one
  // never finds it still held.
  OVERLAPPED place = lock_place();
  ::UnlockFileEx(handle_of(fd), 0, 1, 0, &place);
  return ::_close(fd) == 0;
}

}  // namespace os_calls
