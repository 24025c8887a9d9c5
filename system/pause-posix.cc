// The pause where no command interpreter provides one: our own prompt, then
// one key. On a terminal a single key press ends it, without Enter and
// without echo, and the rest of that key's bytes, or of a paste, is thrown
// away, so that nothing reaches whatever reads the terminal next. Otherwise
// it takes one byte of the input, or nothing once it ended.
//
// Also the line mode of the answers: while they are read from a terminal,
// Enter ends a line whatever modes an earlier program left.
//
// While the terminal is in modes of ours (single keys, or line mode over a
// caller's other modes), a signal that ends the program puts the caller's
// modes back first, and a stop (Ctrl+Z) puts them back until the program
// is continued.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "pause.h"

namespace {

// The terminal that is in modes of ours, the modes to put back on a signal
// or a stop, and the ones to set again when the program is continued; the
// signal handlers use them.
int terminal_fd = -1;
termios callers_modes{};
termios our_modes{};

// The signals that the terminal's modes are put back for: every catchable
// one whose default action ends the program, the real-time ones included,
// and the stop (Ctrl+Z), after which the program may be continued.
constexpr int named_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGXCPU, SIGXFSZ, SIGPIPE,
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP, SIGTSTP,
};

// Room for every signal's number: Linux has 64, a few systems 128.
constexpr int signal_room = 129;

// The named signals and every real-time one.
sigset_t handled_signals() {
  sigset_t handled;
  sigemptyset(&handled);
  for (int named : named_signals) sigaddset(&handled, named);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    sigaddset(&handled, number);
  }
  return handled;
}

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
  set_modes(callers_modes);
  take_default_action(signal_number);
  // Only a stop returns here, once the program is continued.
  struct sigaction again {};
  again.sa_handler = on_signal;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal_number, &again, nullptr);
  set_modes(our_modes);
  errno = saved_errno;
}

// The handlers for as long as the terminal is in modes of ours; a signal
// that the program was started ignoring (or ignores itself) stays ignored.
class Signals_restore_terminal {
 public:
  Signals_restore_terminal() {
    struct sigaction ours {};
    ours.sa_handler = on_signal;
    ours.sa_mask = handled_signals();
    for (int number = 1; number < signal_room; ++number) {
      if (sigismember(&ours.sa_mask, number) != 1 ||
          ::sigaction(number, nullptr, &previous_[number]) != 0 ||
          previous_[number].sa_handler == SIG_IGN) {
        continue;
      }
      taken_[number] = ::sigaction(number, &ours, nullptr) == 0;
    }
  }
  ~Signals_restore_terminal() {
    for (int number = 1; number < signal_room; ++number) {
      if (taken_[number]) ::sigaction(number, &previous_[number], nullptr);
    }
  }
  Signals_restore_terminal(const Signals_restore_terminal&) = delete;
  Signals_restore_terminal& operator=(const Signals_restore_terminal&) = delete;

 private:
  struct sigaction previous_[signal_room] = {};
  bool taken_[signal_room] = {};
};

bool not_ready_yet() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Throws away the rest of the key's sequence, which may come in pieces, and
// whatever else was typed ahead or pasted.
void discard_typed_ahead(os_calls::System& system, int fd) {
  termios gap = our_modes;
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
  if (::tcgetattr(fd, &callers_modes) != 0) return false;
  terminal_fd = fd;
  our_modes = callers_modes;
  our_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  our_modes.c_cc[VMIN] = 1;
  our_modes.c_cc[VTIME] = 0;
  Signals_restore_terminal signals;
  if (::tcsetattr(fd, TCSANOW, &our_modes) != 0) return false;
  // The input's own read is made again after a signal (a stop, say), and
  // waits for a terminal that someone made non-blocking.
  char key;
  if (keys.read_some(&key, 1) == 1) discard_typed_ahead(system, fd);
  set_modes(callers_modes);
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

// The handlers while the answers' line mode is held; empty when the
// caller's modes needed nothing of ours.
std::optional<Signals_restore_terminal> line_mode_signals;

// The caller's modes with Enter ending a line: line mode, and CR read as a
// line end, neither dropped nor left as it is. Nothing else is changed: a
// terminal without echo stays so.
termios with_enter_ending_lines(termios modes) {
  modes.c_lflag |= ICANON;
  modes.c_iflag |= ICRNL;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNCR | INLCR);
  return modes;
}

bool enter_ends_lines(const termios& modes) {
  return (modes.c_lflag & ICANON) != 0 && (modes.c_iflag & ICRNL) != 0 &&
         (modes.c_iflag & (IGNCR | INLCR)) == 0;
}

}  // namespace

void hold_line_mode(int input) {
  termios callers{};
  if (line_mode_signals || ::tcgetattr(input, &callers) != 0 ||
      enter_ends_lines(callers)) {
    return;  // no terminal, or one where Enter already ends a line
  }
  terminal_fd = input;
  callers_modes = callers;
  our_modes = with_enter_ending_lines(callers);
  line_mode_signals.emplace();
  if (::tcsetattr(input, TCSANOW, &our_modes) != 0) line_mode_signals.reset();
}

void release_line_mode() {
  if (!line_mode_signals) return;
  set_modes(callers_modes);
  line_mode_signals.reset();
}

void pause_console(os_calls::System& system, int input, Byte_source& keys,
                   std::istream& in, std::ostream& out) {
  out << "Press any key to continue . . . " << std::flush;
  wait_for_key(system, input, keys, in);
  out << std::endl;
}

bool console_closes_at_the_end(int /*input*/) { return false; }
