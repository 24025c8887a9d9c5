// The input side of a text stream, the same on every system: a UTF-8 byte
// order mark at the very start is dropped (an editor's, not data), every CR
// is dropped wherever it stands, a byte 26 ends the input for good, and the
// end, once met, is sticky. A failed read is reported as an exception to the
// istream, which turns it into badbit, so that it is told apart from the end.
#ifndef TEXT_TEXT_INPUT_H_
#define TEXT_TEXT_INPUT_H_

#include <cerrno>
#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "byte_channel.h"

class Text_input_buf : public std::streambuf {
 public:
  static constexpr std::size_t default_block_size = 64 * 1024;

  // What the input holds. Fixed-width lines cannot be UTF-16 text (an
  // editor's "Unicode"): a UTF-16 byte order mark at the start of them is a
  // read error.
  enum class Content { any_text, fixed_width_lines };

  explicit Text_input_buf(Byte_source& source,
                          std::size_t block_size = default_block_size,
                          Content content = Content::any_text);

  // True once the input has ended or failed: no byte will come any more
  // beyond those already buffered.
  bool ended() const { return state_ != State::open || stop_seen_; }
  bool failed() const { return state_ == State::failed; }
  // Why the input failed: the first failing read's Status; for an input
  // that changed while it was read or is UTF-16 text, what was found
  // (Status::found()); or why the source could not tell whether it changed.
  // Done while it has not failed.
  const Status& failure() const { return failure_; }

 protected:
  int_type underflow() override;
  // -1 once the input has ended, which the pause relies on; else 0.
  std::streamsize showmanyc() override;

 private:
  enum class State { open, ended, failed };

  // Reads the first bytes of the input into the block, as many as it takes
  // to tell a byte order mark, and drops a UTF-8 one; returns how many bytes
  // are left.
  std::size_t read_start();
  // Whether the `size` bytes at the start of the block may still turn out
  // to be a byte order mark.
  bool may_be_a_mark(std::size_t size) const;
  // Drops the CRs of the first `size` bytes of the block in place and cuts it
  // at a byte 26; returns how many bytes are kept.
  std::size_t translate(std::size_t size);
  // The input has ended: it ends whole, or fails when the source can tell
  // that it changed while it was read. A byte 26 ends it only once the
  // bytes before it are taken, so that the source is asked when the last
  // line has been read, as at its end, and not when the byte is met.
  void end();
  void fail(const Status& why);

  Byte_source& source_;
  std::vector<char> block_;
  Content content_;
  bool at_start_ = true;
  State state_ = State::open;
  bool stop_seen_ = false;  // a byte 26, with bytes before it still buffered
  Status failure_;
};

// A text stream read from a source: the buffer and the istream over it,
// made and kept together.
class Text_reader {
 public:
  explicit Text_reader(
      Byte_source& source,
      std::size_t block_size = Text_input_buf::default_block_size,
      Text_input_buf::Content content = Text_input_buf::Content::any_text)
      : buffer_(source, block_size, content), stream_(&buffer_) {}

  Text_reader(const Text_reader&) = delete;
  Text_reader& operator=(const Text_reader&) = delete;

  std::istream& stream() { return stream_; }
  const Text_input_buf& buffer() const { return buffer_; }
  // Why the stream failed: the failing read's Status, or ENOMEM when the
  // stream failed with no read under it (memory that ran out in the middle
  // of a line); done while it has not failed.
  Status failure() const {
    if (buffer_.failed()) return buffer_.failure();
    return stream_.bad() ? Status::failed(ENOMEM) : Status::done();
  }

 private:
  Text_input_buf buffer_;
  std::istream stream_;
};

// Reads one line like std::getline, but keeps only its first `keep`
// characters in `start` and passes over the rest, so that a line of any
// length costs no more memory than that. Returns false when no line could be
// read: at the end of the input, or after a read error, memory that ran out
// included (then in.bad()); as
// with std::getline, a line that a read error cuts short is not returned.
bool read_line_start(std::istream& in, std::string& start, std::size_t keep);

#endif  // TEXT_TEXT_INPUT_H_
