#include "text_input.h"

#include <algorithm>
#include <ios>
#include <limits>
#include <new>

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
  if (state_ == State::failed) throw std::ios_base::failure("read error");
  return traits_type::eof();
}

std::streamsize Text_input_buf::showmanyc() { return ended() ? -1 : 0; }

std::size_t Text_input_buf::translate(std::size_t size) {
  char* begin = block_.data();
  char* end = std::find(begin, begin + size, end_of_text);
  if (end != begin + size) state_ = State::ended;
  return static_cast<std::size_t>(std::remove(begin, end, carriage_return) -
                                  begin);
}

bool read_line_start(std::istream& in, std::string& start, std::size_t keep) {
  try {
    start.assign(keep + 1, '\0');
  } catch (const std::bad_alloc&) {
    in.setstate(std::ios_base::badbit);  // no room even for the line's start
    return false;
  }
  in.getline(&start[0], static_cast<std::streamsize>(keep + 1));
  auto taken = static_cast<std::size_t>(in.gcount());
  if (in.bad()) return false;
  if (in.fail()) {
    if (in.eof()) return false;  // nothing was left to read
    // Longer than `keep`: what is left of the line is passed over.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (in.bad()) return false;  // a line cut short is no line
  } else if (!in.eof()) {
    --taken;  // the line feed, which is not part of the line
  }
  start.resize(taken);
  return true;
}
