// The pieces of one line gathered before they go to a stream, so that the
// line goes in one piece instead of one call for each field. No memory is
// taken: a line is written whatever memory is left. A piece too long for
// the room goes to the stream as it stands, after the pieces before it, so
// that the stream receives the same bytes in the same order either way.
#ifndef TEXT_GATHERED_LINE_H_
#define TEXT_GATHERED_LINE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>

#include "letters.h"

class Gathered_line {
 public:
  explicit Gathered_line(std::ostream& out) : out_(out) {}
  Gathered_line(const Gathered_line&) = delete;
  Gathered_line& operator=(const Gathered_line&) = delete;

  // Inline, so that a piece of a known length is copied without a call.
  Gathered_line& add(std::string_view piece) {
    if (piece.size() > room - size_) return add_long(piece);
    std::memcpy(held_ + size_, piece.data(), piece.size());
    size_ += piece.size();
    return *this;
  }
  Gathered_line& add(char c) {
    if (size_ == room) send();
    held_[size_++] = c;
    return *this;
  }
  // In decimal, without padding.
  Gathered_line& add(std::int64_t number);
  // Left-justified in `width` columns, counted as `columns` says, padded on
  // the right with spaces; a longer value whole.
  Gathered_line& add_field(std::string_view value, std::size_t width,
                           Columns columns = Columns::bytes) {
    add(value);
    const std::size_t filled =
        columns == Columns::bytes ? value.size() : columns_of(value, columns);
    if (filled >= width) return *this;
    const std::size_t padding = width - filled;
    if (padding > room - size_) return pad_long(padding);
    std::memset(held_ + size_, ' ', padding);
    size_ += padding;
    return *this;
  }

  // Hands what is gathered to the stream.
  void send();
  // Ends the line, hands it to the stream and flushes the stream, as
  // std::endl does: what write() and flush() do, with one look at the
  // stream instead of two. Inline, so that the caller makes the flush, and
  // the write under it, with one call fewer between them: on some systems
  // each call still open when a system call returns costs a guess that
  // fails.
  void end_line() {
    add('\n');
    const std::ostream::sentry ready(out_);
    if (!ready) return;
    std::streambuf& buffer = *out_.rdbuf();
    const auto size = static_cast<std::streamsize>(size_);
    size_ = 0;
    if (buffer.sputn(held_, size) != size || buffer.pubsync() == -1) {
      out_.setstate(std::ios_base::badbit);
    }
  }

 private:
  static constexpr std::size_t room = 128;

  // A piece for which the room that is left is too small.
  Gathered_line& add_long(std::string_view piece);
  // Padding for which the room that is left is too small.
  Gathered_line& pad_long(std::size_t padding);

  std::ostream& out_;
  char held_[room];
  std::size_t size_ = 0;
};

#endif  // TEXT_GATHERED_LINE_H_
