#include "letters.h"

#include <cstring>

namespace {

constexpr std::uint64_t each_byte(unsigned char byte) {
  return 0x0101010101010101ULL * byte;
}

// How many of the eight bytes of `word`, none of them above 0x7F, are line
// feeds: each one's top bit is set where the byte is one, then they are
// summed into the top byte.
std::int64_t line_feeds_in(std::uint64_t word) {
  const std::uint64_t x = word ^ each_byte('\n');
  const std::uint64_t low = each_byte(0x7F);
  const std::uint64_t zero = ~(((x & low) + low) | x | low);
  return static_cast<std::int64_t>(((zero >> 7) * each_byte(1)) >> 56);
}

// Every byte but a continuation one (10xxxxxx) starts a letter.
bool starts_a_letter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::size_t letters_in(std::string_view text) {
  std::size_t letters = 0;
  for (char byte : text) letters += starts_a_letter(byte) ? 1 : 0;
  return letters;
}

std::size_t bytes_of_letters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t letters = 0; at < text.size(); ++at) {
    if (starts_a_letter(text[at])) {
      if (letters == count) break;
      ++letters;
    }
  }
  return at;
}

// Most bytes of most lists are ASCII between whole letters: they are taken
// eight at a time, then one at a time up to the next letter of more bytes.
void Text_kind_scan::add(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (needed_ == 0) {
      std::uint64_t word = 0;
      while (at + sizeof word <= size) {
        std::memcpy(&word, bytes + at, sizeof word);
        if ((word & each_byte(0x80)) != 0) break;
        line_ += line_feeds_in(word);
        at += sizeof word;
      }
      if (at == size) return;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (byte < 0x80 && needed_ == 0) {
      if (byte == '\n') ++line_;
      continue;
    }
    add_byte(byte);
  }
}

// The well-formed sequences of the Unicode standard (its table 3-7): no
// overlong form, no surrogate, nothing above U+10FFFF. The UTF-8 mark is
// one such letter.
void Text_kind_scan::add_byte(unsigned char byte) {
  if (needed_ > 0) {
    if (byte >= lowest_ && byte <= highest_) {
      lowest_ = 0x80;
      highest_ = 0xBF;
      if (--needed_ == 0 && first_utf8_line_ == 0) {
        first_utf8_line_ = letter_line_;
      }
      return;
    }
    // A letter cut short: the byte is read afresh.
    not_utf8(letter_line_);
    needed_ = 0;
  }
  start_letter(byte);
}

void Text_kind_scan::start_letter(unsigned char byte) {
  if (byte < 0x80) {
    if (byte == '\n') ++line_;
    return;
  }
  letter_line_ = line_;
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  } else {
    not_utf8(line_);
  }
}

void Text_kind_scan::not_utf8(std::int64_t line) {
  if (first_bad_line_ == 0) first_bad_line_ = line;
}

bool Text_kind_scan::columns(Columns& columns) const {
  columns = first_utf8_line_ != 0 ? Columns::letters : Columns::bytes;
  return first_line_not_utf8() == 0;
}

std::int64_t Text_kind_scan::first_line_not_utf8() const {
  if (first_utf8_line_ == 0) return 0;
  if (first_bad_line_ != 0) return first_bad_line_;
  return needed_ > 0 ? letter_line_ : 0;
}
