#include "console.h"

#include <cstring>

#include "pause.h"

Console::Console()
    : input_file_(Os_file::Standard::input),
      output_file_(Os_file::Standard::output),
      error_file_(Os_file::Standard::error),
      input_buffer_(input_file_),
      output_buffer_(output_file_),
      in_(&input_buffer_),
      out_(&output_buffer_) {
  in_.tie(&out_);
}

void Console::pause() {
  pause_console(input_file_.descriptor(), input_file_, in_, out_);
}

void Console::hold_failure_on_screen() {
  if (console_closes_at_the_end(input_file_.descriptor())) pause();
}

// The message has no line end, so it goes out as it stands.
void Console::report_aside(const char* message) {
  error_file_.write_all(message, std::strlen(message));
}
