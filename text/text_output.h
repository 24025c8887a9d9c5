// The output side of a text stream, the same on every system: each LF is
// written as CR LF (or as the line end that the owner names). Bytes are
// held until a flush (or a full buffer) and then go out in a single write,
// so one flushed line costs one system call. A failed write makes this and
// every later flush fail, which the ostream reports as badbit.
#ifndef TEXT_TEXT_OUTPUT_H_
#define TEXT_TEXT_OUTPUT_H_

#include <cerrno>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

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
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  // Takes `size` bytes into what is held, each LF as the line end.
  void hold(const char* data, std::size_t size);
  // Writes out what is held; returns false once a write failed.
  bool drain();

  Byte_sink& sink_;
  const std::string line_end_;
  const std::size_t capacity_;  // bytes given before what is held goes out
  std::unique_ptr<char[]> held_;
  std::size_t given_ = 0;  // bytes given since the last write
  std::size_t used_ = 0;   // the bytes held for them, line ends translated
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
  // Why the stream failed: the first failing write's Status, or ENOMEM
  // when the stream failed with no write under it (memory that ran out in
  // the middle of one); done while it has not failed. The
  // stream's badbit tells its readers no more than this.
  Status failure() const {
    if (buffer_.failed()) return buffer_.failure();
    return stream_.bad() ? Status::failed(ENOMEM) : Status::done();
  }
  bool failed() const { return !failure().ok(); }

 private:
  Text_output_buf buffer_;
  std::ostream stream_;
};

#endif  // TEXT_TEXT_OUTPUT_H_
