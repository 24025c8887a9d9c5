#include "console.h"

#include <cstring>

Console::Console(System& system)
    : system_(system),
      input_file_(system, System::Stream::input),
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
  pause_console(system_, input_file_, in(), out());
}

void Console::hold_failure_on_screen() {
  if (system_.console_closes_at_the_end(input_file_.descriptor())) pause();
}

// The message has no line end, so it goes out as it stands.
void Console::report_aside(const char* message) {
  error_file_.write_all(message, std::strlen(message));
}
