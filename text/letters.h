// Columns of a fixed-width line counted as the list's text counts them: a
// byte each in a list of single bytes (ANSI, ASCII), a letter each in a
// list saved as UTF-8, whose letters take one to four bytes (a code point
// is a letter: a wide letter and a combining accent count one each).
#ifndef TEXT_LETTERS_H_
#define TEXT_LETTERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Columns : unsigned char { bytes, letters };

// The most bytes that one column can take.
inline constexpr std::size_t most_bytes_per_letter = 4;

// The letters of UTF-8 `text`, out of line: a list of single bytes, the
// most common, never calls it.
std::size_t letters_in(std::string_view text);
std::size_t bytes_of_letters(std::string_view text, std::size_t count);

// How many columns `text` fills.
inline std::size_t columns_of(std::string_view text, Columns columns) {
  return columns == Columns::bytes ? text.size() : letters_in(text);
}

// How many bytes of `text` its first `count` columns take, all of `text`
// where it has fewer: never part of a letter.
inline std::size_t bytes_of_columns(std::string_view text, std::size_t count,
                                    Columns columns) {
  if (columns == Columns::letters) return bytes_of_letters(text, count);
  return count < text.size() ? count : text.size();
}

// What a list's bytes are, told from all of them before any is used: the
// columns to count by, or that they are of both kinds, which no count
// reads right.
class Text_kind_scan {
 public:
  // The next bytes of the list, in order, from its start.
  void add(const char* bytes, std::size_t size);

  // Letters where the list holds a letter of more than one byte (the UTF-8
  // mark is one) and every byte is UTF-8; bytes where it holds no such
  // letter. False for a list of both kinds, whose columns no count reads
  // right.
  bool columns(Columns& columns) const;
  // The line (from 1) of the first byte that is not UTF-8, in a list of
  // both kinds; else 0.
  std::int64_t first_line_not_utf8() const;

 private:
  void add_byte(unsigned char byte);
  void start_letter(unsigned char byte);
  void not_utf8(std::int64_t line);

  std::int64_t line_ = 1;
  std::int64_t first_utf8_line_ = 0;
  std::int64_t first_bad_line_ = 0;
  unsigned char needed_ = 0;     // continuation bytes still to come
  unsigned char lowest_ = 0x80;  // the range the next one must be in
  unsigned char highest_ = 0xBF;
  std::int64_t letter_line_ = 0;  // where the letter under way began
};

#endif  // TEXT_LETTERS_H_
