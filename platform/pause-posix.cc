// The pause where no command interpreter provides one: our own prompt, then
// one key. On a terminal a single key press ends it, without Enter and without
// echo; otherwise it takes one byte of the input, or nothing once it ended.
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "pause.h"

namespace {

// Reads one key from a terminal in non-canonical mode without echo. Returns
// false when the terminal could not be switched.
bool read_raw_key(int fd) {
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  char key;
  while (::read(fd, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(fd, TCSANOW, &saved);
  return true;
}

void wait_for_key(Os_file& input, std::istream& in) {
  std::streamsize buffered = in.rdbuf()->in_avail();
  if (!in.good() || buffered < 0) return;  // the input has ended
  if (buffered == 0 && input.is_terminal() &&
      read_raw_key(input.descriptor())) {
    return;
  }
  in.get();  // a key typed ahead, or one byte of a file or pipe
}

}  // namespace

void pause_console(Os_file& input, std::istream& in, std::ostream& out) {
  out << "Press any key to continue . . . " << std::flush;
  wait_for_key(input, in);
  out << std::endl;
}
