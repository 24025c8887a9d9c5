#include "fitted_text.h"

#include <cstring>

std::size_t bytes_that_fit(const char* line, std::size_t size, std::size_t room,
                           bool line_begun) {
  if (size <= room) return size;
  for (std::size_t at = room + 1; at-- > 0;) {
    if (line[at] == ' ') return at;
  }
  return line_begun ? 0 : room;
}

// A console wraps a line that fills its last column, and then ends it again
// at the line end: the last column is left free.
void Fitted_text::add_line(const char* line, std::size_t size,
                           Screen_line screen, const char* line_end) {
  const std::size_t indent = std::strlen(continued_indent);
  if (screen.columns <= indent + 1) screen.columns = 0;
  std::size_t column = screen.first_column;
  while (screen.columns > 0 && column + size >= screen.columns) {
    const std::size_t room =
        column < screen.columns - 1 ? screen.columns - 1 - column : 0;
    const std::size_t fits = bytes_that_fit(line, size, room, column > indent);
    std::size_t shown = fits;
    while (shown > 0 && line[shown - 1] == ' ') --shown;
    add_bytes(line, shown);
    add(line_end);
    add(continued_indent);
    column = indent;
    // The spaces at the break go with it.
    std::size_t taken = fits;
    while (taken < size && line[taken] == ' ') ++taken;
    line += taken;
    size -= taken;
  }
  add_bytes(line, size);
  add(line_end);
}

void Fitted_text::add_bytes(const char* bytes, std::size_t size) {
  char piece[128];
  while (size > 0) {
    const std::size_t length =
        size < sizeof piece - 1 ? size : sizeof piece - 1;
    std::memcpy(piece, bytes, length);
    piece[length] = '\0';
    add(piece);
    bytes += length;
    size -= length;
  }
}
