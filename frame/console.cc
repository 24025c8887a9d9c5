/*
 * Joins the standard streams into one console: prompts and answers pass through text streams,
 * while failure lines go straight to the standard error file. Each such line is first put together
 * in a Fitted_text, to the width that error_screen() finds, and then written at once. The line
 * mode taken at construction lasts until pause() releases it.
 */
#include "console.h"

#include <cstring>

#include "fitted_text.h"

Console::Console(System& system)
    : system_(system),
      input_file_(system),
      output_file_(system, System::Stream::output),
      error_file_(system, System::Stream::error),
      in_(input_file_),
      out_(output_file_),
      line_mode_(system, input_file_.descriptor()) {
  in().tie(&out());
}

// The pause takes its key in modes of its own over the caller's.
void Console::pause() {
  line_mode_.release();
  pause_console(system_, system_, input_file_, in(), out());
}

bool Console::closes_with_the_program() {
  return system_.console_closes_at_the_end(input_file_.descriptor());
}

void Console::hold_failure_on_screen() {
  if (closes_with_the_program()) pause();
}

// Both must be terminals with the same volume and number. If either cannot be described the answer
// is false, and tell_cause() treats them as separate.
bool Console::one_terminal() const {
  Files::File_info output;
  Files::File_info error;
  return system_.is_terminal(output_file_.descriptor()) &&
         system_.is_terminal(error_file_.descriptor()) &&
         output_file_.describe(output).ok() &&
         error_file_.describe(error).ok() && output.volume == error.volume &&
         output.number == error.number;
}

void Console::tell_cause(const char* message, const char* line,
                         std::size_t size, bool message_on_standard_error) {
  const bool after_message = message_on_standard_error || one_terminal();
  if (!after_message && system_.is_terminal(output_file_.descriptor())) {
    // Flushed at once, since the cause goes out through another file and would not wait for this
    // stream.
    out() << '\n' << std::flush;
  }
  Screen_line screen = error_screen();
  Fitted_text text;
  if (after_message) {
    const char* between = " - ";
    text.add(between);
    // The cause starts where the message ended: after "error in class.dat", 18 characters, and the
    // 3 of the separator, it begins at column 21.
    screen.first_column = std::strlen(message) + std::strlen(between);
  }
  text.add_line(line, size, screen, system_.line_end());
  error_file_.write_all(text.text(), text.size());
}

void Console::tell_on_standard_error(const char* line, std::size_t size) {
  Fitted_text text;
  text.add_line(line, size, error_screen(), system_.line_end());
  error_file_.write_all(text.text(), text.size());
}

// A terminal whose width cannot be told is taken as the usual 80 columns.
Screen_line Console::error_screen() const {
  const int fd = error_file_.descriptor();
  const int columns = system_.terminal_columns(fd);
  if (columns > 0) return {static_cast<std::size_t>(columns), 0};
  return {system_.is_terminal(fd) ? usual_columns : 0, 0};
}

// The message has no line end, so it goes out as it stands.
void Console::show_on_standard_error(const char* message) {
  error_file_.write_all(message, std::strlen(message));
}
