// The few system calls under Os_file, one implementation per system. Each
// works on a runtime descriptor and translates no byte.
#ifndef PLATFORM_OS_CALLS_H_
#define PLATFORM_OS_CALLS_H_

#include <cstddef>

#include "os_file.h"

namespace os_calls {

// Opens a file by name in binary; -1 on failure. A directory is refused
// for reading, as not every system can read one as a file. A file opened
// for writing is created if missing but not emptied: see empty_file().
int open_file(const char* name, Os_file::Mode mode);

// The descriptor of standard input or output, switched to binary.
int standard_stream(Os_file::Standard which);

bool is_terminal(int fd);

// True when both descriptors are open on the same regular file, under
// whatever names: the same device and file number. A device (a null one, a
// terminal) can be read and written at once without loss, and is never
// taken as the same file.
bool same_file(int fd, int other_fd);

// Takes an advisory lock that only another writer asks for, so readers are
// never held up; it lasts until the descriptor is closed. Returns false only
// when another process holds it; a file that cannot be locked at all (a
// device, say) is taken as it is.
bool lock_for_writing(int fd);

// Empties a regular file; a device such as a null or a full one is left as
// it is. Returns false when a regular file could not be emptied.
bool empty_file(int fd);

// As read(2) and write(2): the bytes moved, 0 at the end, negative on error.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size);
std::ptrdiff_t write_some(int fd, const char* data, std::size_t size);

// Cuts a file back to `size` bytes; does nothing where it cannot.
void truncate_to(int fd, long long size);

bool close_file(int fd);

}  // namespace os_calls

#endif  // PLATFORM_OS_CALLS_H_
