// The output side of a text stream, the same on every system: each LF is
// written as CR LF (or as the line end that the owner names). Bytes are
// held until a flush (or a full buffer) and then go out in a single write,
// so one flushed line costs one system call. A failed write makes this and
// every later flush fail, which the ostream reports as badbit.
#ifndef TEXT_TEXT_OUTPUT_H_
#define TEXT_TEXT_OUTPUT_H_

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "byte_channel.h"

class Text_output_buf : public std::streambuf {
 public:
  static constexpr std::size_t default_capacity = 64 * 1024;
  // The line end of the dialogue and the data files on every system.
  static constexpr const char* crlf = "\r\n";

  explicit Text_output_buf(Byte_sink& sink,
                           std::size_t capacity = default_capacity,
                           const char* line_end = crlf);
  ~Text_output_buf() override;

  bool failed() const { return !failure_.ok(); }
  // The first failing write's Status; done while none failed.
  const Status& failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes out what is held, translated; returns false once a write failed.
  bool drain();

  Byte_sink& sink_;
  const std::string line_end_;
  std::vector<char> held_;
  std::string wire_;  // the held bytes as they go out, made once, reused
  Status failure_;
};

// A text stream written to a sink: the buffer and the ostream over it, made
// and kept together.
class Text_writer {
 public:
  explicit Text_writer(Byte_sink& sink,
                       std::size_t capacity = Text_output_buf::default_capacity,
                       const char* line_end = Text_output_buf::crlf)
      : buffer_(sink, capacity, line_end), stream_(&buffer_) {}

  Text_writer(const Text_writer&) = delete;
  Text_writer& operator=(const Text_writer&) = delete;

  std::ostream& stream() { return stream_; }
  const Text_output_buf& buffer() const { return buffer_; }
  // True once a write failed, or the stream itself did.
  bool failed() const { return buffer_.failed() || stream_.bad(); }
  const Status& failure() const { return buffer_.failure(); }

 private:
  Text_output_buf buffer_;
  std::ostream stream_;
};

#endif  // TEXT_TEXT_OUTPUT_H_
