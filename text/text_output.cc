#include "text_output.h"

#include <algorithm>
#include <cstring>

// No put area of the streambuf's own: every byte comes through xsputn() or
// overflow(), which write each LF as the line end as it comes, so that what
// is held goes out as it stands. The room is taken at once, for every held
// byte as a line end, so that no write ever needs memory that may have run
// out.
Text_output_buf::Text_output_buf(Byte_sink& sink, std::size_t capacity,
                                 const char* line_end)
    : sink_(sink),
      line_end_(line_end),
      capacity_(std::max<std::size_t>(capacity, 1)),
      held_(new char[capacity_ * std::max<std::size_t>(line_end_.size(), 1)]) {
  setp(nullptr, nullptr);
}

// Whatever the owner did not flush still goes out, as a file's would.
Text_output_buf::~Text_output_buf() { drain(); }

Text_output_buf::int_type Text_output_buf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    sink_.line_goes_on();
    return drain() ? traits_type::not_eof(c) : traits_type::eof();
  }
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

// A full buffer goes out before its line has ended, when the next byte
// comes.
std::streamsize Text_output_buf::xsputn(const char* data,
                                        std::streamsize size) {
  if (static_cast<std::size_t>(size) <= capacity_ - given_) {  // most lines
    hold(data, static_cast<std::size_t>(size));
    given_ += static_cast<std::size_t>(size);
    return size;
  }
  std::streamsize taken = 0;
  while (taken < size) {
    if (given_ == capacity_) {
      sink_.line_goes_on();
      if (!drain()) return taken;
    }
    const auto piece = static_cast<std::size_t>(std::min<std::streamsize>(
        static_cast<std::streamsize>(capacity_ - given_), size - taken));
    hold(data + taken, piece);
    given_ += piece;
    taken += static_cast<std::streamsize>(piece);
  }
  return taken;
}

// A flush ends a line or a prompt: what went out before it is whole. A flush
// with nothing held ends nothing new (a full buffer goes out only when a
// byte after it comes, so that byte is held). The sink's call is the last
// act, which leaves this call no longer open under the write.
int Text_output_buf::sync() {
  if (used_ == 0 || failed()) {
    used_ = 0;
    given_ = 0;
    return failed() ? -1 : 0;
  }
  const std::size_t used = used_;
  used_ = 0;
  given_ = 0;
  return sink_.write_line_end(held_.get(), used, failure_);
}

void Text_output_buf::hold(const char* data, std::size_t size) {
  char* held = held_.get() + used_;
  for (const char* end = data + size; data < end;) {
    const auto* lf = static_cast<const char*>(
        std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    const char* stop = lf ? lf : end;
    std::memcpy(held, data, static_cast<std::size_t>(stop - data));
    held += stop - data;
    if (lf == nullptr) break;
    for (const char end_byte : line_end_) *held++ = end_byte;  // no call
    data = lf + 1;
  }
  used_ = static_cast<std::size_t>(held - held_.get());
}

bool Text_output_buf::drain() {
  const std::size_t used = used_;
  used_ = 0;
  given_ = 0;
  if (failed() || used == 0) return !failed();
  failure_ = sink_.write_all(held_.get(), used);
  return !failed();
}
