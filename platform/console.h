// The console: standard input and output as text streams. Input is tied to
// output, so whatever was written (a prompt without a line end) is on the
// screen before the program waits for a key.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <istream>
#include <ostream>
#include <string>

#include "os_file.h"
#include "text_input.h"
#include "text_output.h"

class Console {
 public:
  Console();

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }

  // Keeps the console open until the operator presses a key, as the
  // system's own "pause" does.
  void pause();

 private:
  Os_file input_file_;
  Os_file output_file_;
  Text_input_buf input_buffer_;
  Text_output_buf output_buffer_;
  std::istream in_;
  std::ostream out_;
};

// Reads one answer line: what was typed before the next line feed, which is
// consumed and not kept. A last line without a line feed still counts; once
// the input has ended, every answer is empty. The tied output is flushed
// first, so the question is on the screen while the operator types.
std::string read_answer(std::istream& in);

#endif  // PLATFORM_CONSOLE_H_
