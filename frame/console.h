// The console: standard input and output as text streams. Input is tied to
// output, so whatever was written (a prompt without a line end) is on the
// screen before the program waits for a key.
#ifndef FRAME_CONSOLE_H_
#define FRAME_CONSOLE_H_

#include <istream>
#include <ostream>

#include "fitted_text.h"
#include "os_file.h"
#include "pause.h"
#include "text_input.h"
#include "text_output.h"

// The width of a terminal that does not tell its own.
inline constexpr std::size_t usual_columns = 80;

class Console {
 public:
  // On a terminal, Enter ends an answer for as long as the console lasts,
  // up to its pause, whatever modes the caller left.
  explicit Console(System& system);

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  std::istream& in() { return in_.stream(); }
  std::ostream& out() { return out_.stream(); }

  // The standard streams under the console, to tell them from data files.
  const Os_file& input_file() const { return input_file_; }
  const Os_file& output_file() const { return output_file_; }
  const Os_file& error_file() const { return error_file_; }

  // False when standard input can never give an answer (see
  // Standard_input::can_read()).
  bool can_answer() const { return input_file_.can_read(); }
  // True when the answers come from a terminal, typed by a person, rather
  // than from a file or a pipe that can give them again.
  bool answers_are_typed() const {
    return system_.is_terminal(input_file_.descriptor());
  }

  // True once a write to standard output failed, and why.
  bool output_failed() const { return out_.failed(); }
  Status output_failure() const { return out_.failure(); }
  // Why the answers could not be read: the failing read's Status.
  Status answers_failure() const { return in_.failure(); }

  // Shows `message`, without a line end, on standard error: for a failure
  // that must not be written where standard output goes.
  void show_on_standard_error(const char* message);

  // Tells why the run failed, `line` on standard error with the system's
  // line end, after `message`, which went to standard output or (with
  // `message_on_standard_error`) to standard error. Where the message and the
  // line go to one terminal, the line follows the message on the message's
  // line; where standard output alone is a terminal, the message's line is
  // ended there, so that whatever the shell writes next starts a line of its
  // own. Standard output that is no terminal gets no byte more. On a
  // terminal the line is broken at its words to the terminal's width; it
  // goes out in one write.
  void tell_cause(const char* message, const char* line, std::size_t size,
                  bool message_on_standard_error);
  // Writes `line` on standard error as a line of its own, as tell_cause()
  // does.
  void tell_on_standard_error(const char* line, std::size_t size);
  // How a line goes on standard error: the terminal's width, none where
  // it is no terminal.
  Screen_line error_screen() const;

  // Keeps the console open until the operator presses a key, as the
  // system's own "pause" does.
  void pause();

  // After a failure message: pauses when the console's window would close
  // with the program, so that the operator can read the message.
  void hold_failure_on_screen();
  // Whether the console's window closes when the program ends: it was
  // started on a console of its own (see Process::console_closes_at_the_end).
  bool closes_with_the_program();

 private:
  System& system_;
  Standard_input input_file_;
  Standard_output output_file_;
  Standard_output error_file_;
  Text_reader in_;
  Text_writer out_;
  Line_mode line_mode_;

  // Whether standard output and standard error are one terminal.
  bool one_terminal() const;
};

#endif  // FRAME_CONSOLE_H_
