#include "text_output.h"

#include <algorithm>

Text_output_buf::Text_output_buf(Byte_sink& sink, std::size_t capacity,
                                 const char* line_end)
    : sink_(sink),
      line_end_(line_end),
      held_(std::max<std::size_t>(capacity, 1)) {
  setp(held_.data(), held_.data() + held_.size());
  // Room for every held byte as a line end, so that no write ever needs
  // memory that may have run out.
  wire_.reserve(std::max<std::size_t>(line_end_.size(), 1) * held_.size());
}

// Whatever the owner did not flush still goes out, as a file's would.
Text_output_buf::~Text_output_buf() { drain(); }

// A full buffer goes out before its line has ended.
Text_output_buf::int_type Text_output_buf::overflow(int_type c) {
  sink_.line_goes_on();
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// A flush ends a line or a prompt: what went out before it is whole.
int Text_output_buf::sync() {
  if (!drain()) return -1;
  failure_ = sink_.whole_up_to_here();
  return failed() ? -1 : 0;
}

bool Text_output_buf::drain() {
  const char* begin = pbase();
  const char* end = pptr();
  setp(held_.data(), held_.data() + held_.size());
  if (failed() || begin == end) return !failed();
  wire_.clear();
  for (const char* next; (next = std::find(begin, end, '\n')) != end;
       begin = next + 1) {
    wire_.append(begin, next).append(line_end_);
  }
  wire_.append(begin, end);
  failure_ = sink_.write_all(wire_.data(), wire_.size());
  return !failed();
}
