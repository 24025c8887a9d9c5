/*
 * Takes over where the inline add() and add_field() run out of room: what is held goes to the
 * stream first, so the bytes keep their order.
 */
#include "gathered_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

Gathered_line& Gathered_line::add_long(std::string_view piece) {
  send();
  if (piece.size() > room) {
    out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return *this;
  }
  // send() left the room empty, so the piece fits and add() cannot come back here.
  return add(piece);
}

Gathered_line& Gathered_line::add(std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char digits[24];
  const std::to_chars_result made =
      std::to_chars(digits, digits + sizeof digits, number);
  return add(
      std::string_view(digits, static_cast<std::size_t>(made.ptr - digits)));
}

Gathered_line& Gathered_line::pad_long(std::size_t padding) {
  for (std::size_t left = padding; left > 0;) {
    static constexpr char spaces[] = "                                ";
    const std::size_t piece = std::min(left, sizeof spaces - 1);
    add(std::string_view(spaces, piece));
    left -= piece;
  }
  return *this;
}

void Gathered_line::send() {
  if (size_ == 0) return;
  out_.write(held_, static_cast<std::streamsize>(size_));
  size_ = 0;
}
