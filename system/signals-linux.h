// Every signal of Linux, and what a run does with it: whether it is held
// while a line that takes several writes goes out (it takes effect once the
// line is whole), and whether, while the terminal is in modes of ours (the
// pause's single keys, the answers' line mode), it puts the caller's modes
// back before it ends or stops the program. Each one left out says why.
// The reference's table of signals is held to this one by a test.
#ifndef SYSTEM_SIGNALS_LINUX_H_
#define SYSTEM_SIGNALS_LINUX_H_

#include <csignal>

struct Signal_use {
  int number;        // real_time: every one from SIGRTMIN to SIGRTMAX
  const char* name;  // as the reference writes it
  bool held;         // during a line that takes several writes
  bool restores;     // puts the terminal back first
  const char* why_not;
};

// SIGRTMIN is a call in the C library, not a constant.
constexpr int real_time = -1;

namespace signal_reasons {
constexpr char none[] = "";
constexpr char unstoppable[] = "cannot be caught, held or ignored";
constexpr char ends_nothing[] = "ends nothing: ignored unless caught";
constexpr char continues[] = "continues the program and ends nothing";
constexpr char pipe_ignored[] =
    "ignored from the start of every run, so that a write to a reader that "
    "has gone fails as a full disk does";
constexpr char limit_ignored[] =
    "ignored from the start of every run, so that a write past the "
    "file-size limit fails as a full disk does";
constexpr char background[] =
    "stops a run in the background at a read or a change of the terminal, "
    "before it is made";
}  // namespace signal_reasons

inline constexpr Signal_use signal_uses[] = {
    {SIGHUP, "HUP", true, true, signal_reasons::none},
    {SIGINT, "INT", true, true, signal_reasons::none},
    {SIGQUIT, "QUIT", true, true, signal_reasons::none},
    {SIGTERM, "TERM", true, true, signal_reasons::none},
    {SIGUSR1, "USR1", true, true, signal_reasons::none},
    {SIGUSR2, "USR2", true, true, signal_reasons::none},
    {SIGALRM, "ALRM", true, true, signal_reasons::none},
    {SIGVTALRM, "VTALRM", true, true, signal_reasons::none},
    {SIGPROF, "PROF", true, true, signal_reasons::none},
    {SIGXCPU, "XCPU", true, true, signal_reasons::none},
    {SIGIO, "IO", true, true, signal_reasons::none},
    {SIGPWR, "PWR", true, true, signal_reasons::none},
    {SIGSTKFLT, "STKFLT", true, true, signal_reasons::none},
    {real_time, "RTMIN to RTMAX", true, true, signal_reasons::none},
    // The faults: held when another process sends them; one that the
    // program raises itself is delivered all the same.
    {SIGABRT, "ABRT", true, true, signal_reasons::none},
    {SIGBUS, "BUS", true, true, signal_reasons::none},
    {SIGFPE, "FPE", true, true, signal_reasons::none},
    {SIGILL, "ILL", true, true, signal_reasons::none},
    {SIGSEGV, "SEGV", true, true, signal_reasons::none},
    {SIGSYS, "SYS", true, true, signal_reasons::none},
    {SIGTRAP, "TRAP", true, true, signal_reasons::none},
    // Ctrl+Z: after it the program may be continued, in modes of ours again.
    {SIGTSTP, "TSTP", true, true, signal_reasons::none},
    {SIGPIPE, "PIPE", true, false, signal_reasons::pipe_ignored},
    {SIGXFSZ, "XFSZ", true, false, signal_reasons::limit_ignored},
    {SIGTTIN, "TTIN", true, false, signal_reasons::background},
    {SIGTTOU, "TTOU", true, false, signal_reasons::background},
    {SIGCHLD, "CHLD", true, false, signal_reasons::ends_nothing},
    {SIGURG, "URG", true, false, signal_reasons::ends_nothing},
    {SIGWINCH, "WINCH", true, false, signal_reasons::ends_nothing},
    {SIGCONT, "CONT", true, false, signal_reasons::continues},
    {SIGKILL, "KILL", false, false, signal_reasons::unstoppable},
    {SIGSTOP, "STOP", false, false, signal_reasons::unstoppable},
};

#endif  // SYSTEM_SIGNALS_LINUX_H_
