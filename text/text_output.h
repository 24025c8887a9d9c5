// The output side of a text stream, the same on every system: each LF is
// written as CR LF. Bytes are held until a flush (or a full buffer) and then
// go out in a single write, so one flushed line costs one system call. A
// failed write makes this and every later flush fail, which the ostream
// reports as badbit.
#ifndef TEXT_TEXT_OUTPUT_H_
#define TEXT_TEXT_OUTPUT_H_

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

#include "byte_channel.h"

class Text_output_buf : public std::streambuf {
 public:
  static constexpr std::size_t default_capacity = 64 * 1024;

  explicit Text_output_buf(Byte_sink& sink,
                           std::size_t capacity = default_capacity);
  ~Text_output_buf() override;

  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes out what is held, translated; returns false once a write failed.
  bool drain();

  Byte_sink& sink_;
  std::vector<char> held_;
  std::string wire_;  // the held bytes as they go out, made once, reused
  bool failed_ = false;
};

#endif  // TEXT_TEXT_OUTPUT_H_
