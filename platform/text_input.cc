/*
 * Feeds an istream from a byte source one block at a time, dropping carriage returns and ending
 * the text at Ctrl+Z. underflow() refills the block through translate(), and both record an end in
 * state_, after which the source is not read again.
 */
#include "text_input.h"

#include <algorithm>
#include <ios>

namespace {
constexpr char carriage_return = '\r';
constexpr char end_of_text = '\x1a';  // Ctrl+Z
}  // namespace

Text_input_buf::Text_input_buf(Byte_source& source, std::size_t block_size)
    : source_(source), block_(std::max<std::size_t>(block_size, 1)) {
  setg(block_.data(), block_.data(), block_.data());
}

Text_input_buf::int_type Text_input_buf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A block of carriage returns alone keeps nothing, which is no end, so the next block is read.
  while (state_ == State::open) {
    std::ptrdiff_t got = source_.read_some(block_.data(), block_.size());
    if (got < 0) {
      state_ = State::failed;
    } else if (got == 0) {
      state_ = State::ended;
    } else if (std::size_t kept = translate(static_cast<std::size_t>(got))) {
      setg(block_.data(), block_.data(), block_.data() + kept);
      return traits_type::to_int_type(*gptr());
    }
  }
  setg(block_.data(), block_.data(), block_.data());
  // The istream catches this and sets badbit, which tells a read error from an end.
  if (state_ == State::failed) throw std::ios_base::failure("read error");
  return traits_type::eof();
}

std::streamsize Text_input_buf::showmanyc() { return ended() ? -1 : 0; }

std::size_t Text_input_buf::translate(std::size_t size) {
  char* begin = block_.data();
  char* end = std::find(begin, begin + size, end_of_text);
  // Characters before the mark still go out: "ab\r" ahead of it returns 2, and the next
  // underflow() finds the state ended.
  if (end != begin + size) state_ = State::ended;
  return static_cast<std::size_t>(std::remove(begin, end, carriage_return) -
                                  begin);
}
