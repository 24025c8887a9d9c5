#include "console.h"

#include <cstring>

Console::Console(os_calls::System& system)
    : system_(system),
      input_file_(system, os_calls::Stream::input),
      output_file_(system, os_calls::Stream::output),
      error_file_(system, os_calls::Stream::error),
      in_(input_file_),
      out_(output_file_) {
  in().tie(&out());
  system_.hold_line_mode(input_file_.descriptor());
}

Console::~Console() { system_.release_line_mode(); }

// The pause takes its key in modes of its own over the caller's.
void Console::pause() {
  system_.release_line_mode();
  system_.pause_console(input_file_.descriptor(), input_file_, in(), out());
}

void Console::hold_failure_on_screen() {
  if (system_.console_closes_at_the_end(input_file_.descriptor())) pause();
}

// The message has no line end, so it goes out as it stands.
void Console::report_aside(const char* message) {
  error_file_.write_all(message, std::strlen(message));
}
