// A line told on a terminal, broken at its words to the terminal's width,
// so that no word is split where the screen wraps it: each line after the
// first is indented, and every line ends with the system's line end. The
// whole is made in a buffer of its own, to go out in one write.
#ifndef FRAME_FITTED_TEXT_H_
#define FRAME_FITTED_TEXT_H_

#include <cstddef>

#include "bounded_text.h"

// How a line goes on a screen: `columns` wide (0 where it is no screen and
// the line stays whole), its first part starting at `first_column`.
struct Screen_line {
  std::size_t columns = 0;
  std::size_t first_column = 0;
};

// The indent of each line after the first.
inline constexpr const char* continued_indent = "  ";

// How many bytes of `line` (`size` of them) go on a line of the screen that
// has `room` columns left: all of them where they fit, else up to the last
// space that fits (the space itself is left off), else, where no space fits,
// as many as fit; none where the screen line is begun and nothing fits.
std::size_t bytes_that_fit(const char* line, std::size_t size, std::size_t room,
                           bool line_begun);

class Fitted_text {
 public:
  // Adds `line` broken to fit `screen`, then `line_end`; a line that fits,
  // or one for no screen, goes whole.
  void add_line(const char* line, std::size_t size, Screen_line screen,
                const char* line_end);
  void add(const char* words) { text_.add(words); }

  const char* text() const { return text_.text(); }
  std::size_t size() const { return text_.size(); }

 private:
  void add_bytes(const char* bytes, std::size_t size);

  Bounded_text<1024> text_;
};

#endif  // FRAME_FITTED_TEXT_H_
