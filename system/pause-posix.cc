// The pause where no command interpreter provides one: our own prompt, then
// one key. On a terminal a single key press ends it, without Enter and
// without echo, and the rest of that key's bytes, or of a paste, is thrown
// away, so that nothing reaches whatever reads the terminal next. Otherwise
// it takes one byte of the input, or nothing once it ended.
//
// While the terminal is in single-key mode, a signal that ends the program
// puts the terminal back first, and a stop (Ctrl+Z) puts it back until the
// program is continued.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pause.h"

namespace {

// The terminal's settings, as the operator had them and for single keys;
// the signal handlers use them.
int terminal_fd = -1;
termios line_modes{};
termios key_modes{};

// The signals that the pause handles: every catchable one whose default
// action ends the program, and the stop (Ctrl+Z), after which the program
// may be continued.
constexpr int handled_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP, SIGTSTP,
};
constexpr int signal_count =
    sizeof(handled_signals) / sizeof(handled_signals[0]);

// How long the rest of a key's sequence may take to arrive.
constexpr cc_t sequence_gap_tenths = 1;
constexpr int tenth_milliseconds = 100;

void set_modes(const termios& modes) {
  while (::tcsetattr(terminal_fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

void set_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
}

// Takes the signal's default action now, with the signal let through.
void take_default_action(int signal_number) {
  set_default_action(signal_number);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
}

extern "C" void on_signal(int signal_number) {
  const int saved_errno = errno;
  set_modes(line_modes);
  take_default_action(signal_number);
  // Only a stop returns here, once the program is continued.
  struct sigaction again {};
  again.sa_handler = on_signal;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal_number, &again, nullptr);
  set_modes(key_modes);
  errno = saved_errno;
}

// The handlers for the length of the pause; a signal that the program was
// started ignoring (or ignores itself) stays ignored.
class Signals_restore_terminal {
 public:
  Signals_restore_terminal() {
    struct sigaction ours {};
    ours.sa_handler = on_signal;
    sigemptyset(&ours.sa_mask);
    for (int signal_number : handled_signals) {
      sigaddset(&ours.sa_mask, signal_number);
    }
    for (int i = 0; i < signal_count; ++i) {
      if (::sigaction(handled_signals[i], nullptr, &previous_[i]) != 0 ||
          previous_[i].sa_handler == SIG_IGN) {
        continue;
      }
      taken_[i] = ::sigaction(handled_signals[i], &ours, nullptr) == 0;
    }
  }
  ~Signals_restore_terminal() {
    for (int i = 0; i < signal_count; ++i) {
      if (taken_[i]) ::sigaction(handled_signals[i], &previous_[i], nullptr);
    }
  }
  Signals_restore_terminal(const Signals_restore_terminal&) = delete;
  Signals_restore_terminal& operator=(const Signals_restore_terminal&) = delete;

 private:
  struct sigaction previous_[signal_count] = {};
  bool taken_[signal_count] = {};
};

bool not_ready_yet() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Throws away the rest of the key's sequence, which may come in pieces, and
// whatever else was typed ahead or pasted.
void discard_typed_ahead(os_calls::System& system, int fd) {
  termios gap = key_modes;
  gap.c_cc[VMIN] = 0;
  gap.c_cc[VTIME] = sequence_gap_tenths;
  set_modes(gap);
  char rest[256];
  for (;;) {
    ssize_t got = ::read(fd, rest, sizeof rest);
    if (got > 0) continue;
    // A non-blocking terminal does not wait the gap itself.
    if (got < 0 && not_ready_yet() &&
        system
            .wait_until_ready(fd, false,
                              sequence_gap_tenths * tenth_milliseconds)
            .ok()) {
      continue;
    }
    break;
  }
  ::tcflush(fd, TCIFLUSH);
}

// Reads one key from a terminal in non-canonical mode without echo. Returns
// false when the terminal could not be switched.
bool read_raw_key(os_calls::System& system, int fd, Byte_source& keys) {
  if (::tcgetattr(fd, &line_modes) != 0) return false;
  terminal_fd = fd;
  key_modes = line_modes;
  key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_modes.c_cc[VMIN] = 1;
  key_modes.c_cc[VTIME] = 0;
  Signals_restore_terminal signals;
  if (::tcsetattr(fd, TCSANOW, &key_modes) != 0) return false;
  // The input's own read is made again after a signal (a stop, say), and
  // waits for a terminal that someone made non-blocking.
  char key;
  if (keys.read_some(&key, 1) == 1) discard_typed_ahead(system, fd);
  set_modes(line_modes);
  return true;
}

void wait_for_key(os_calls::System& system, int fd, Byte_source& keys,
                  std::istream& in) {
  // The text buffer tells its end as -1 here even while the stream is
  // still good (a byte 26 after the last answer): no key can come then.
  std::streamsize buffered = in.rdbuf()->in_avail();
  if (!in.good() || buffered < 0) return;  // the input has ended
  if (!system.is_terminal(fd)) {
    in.get();  // one byte of a file or pipe
  } else if (buffered > 0) {
    in.get();  // a key typed ahead; the rest of the line goes with it
    ::tcflush(fd, TCIFLUSH);
  } else if (!read_raw_key(system, fd, keys)) {
    in.get();
  }
}

}  // namespace

void pause_console(os_calls::System& system, int input, Byte_source& keys,
                   std::istream& in, std::ostream& out) {
  out << "Press any key to continue . . . " << std::flush;
  wait_for_key(system, input, keys, in);
  out << std::endl;
}

bool console_closes_at_the_end(int /*input*/) { return false; }
