// Raw byte endpoints under the text streams. The text layer translates; these
// only move bytes, so tests can put a scripted source or sink in their place.
// Each read and write answers with the system's Status, so that a failure
// keeps its cause on its way up.
#ifndef TEXT_BYTE_CHANNEL_H_
#define TEXT_BYTE_CHANNEL_H_

#include <cstddef>

#include "status.h"

// Where the bytes of an input come from.
class Byte_source {
 public:
  virtual ~Byte_source() = default;

  // Reads up to `size` bytes into `buffer`: done with the bytes moved, none
  // at the end of the input, or the failure.
  virtual Status read_some(char* buffer, std::size_t size) = 0;

  // Asked once, when the input ends (its end, or a byte 26 once the bytes
  // before it are taken): done when what the source gave is one whole
  // version of it, as it still holds it; else the failure: a file that
  // another program wrote while it was read (a failure without a cause),
  // or the cause that kept the source from telling.
  virtual Status still_as_read() { return Status::done(); }
};

// Where the bytes of an output go.
class Byte_sink {
 public:
  virtual ~Byte_sink() = default;

  // Writes all `size` bytes, in one system call wherever the system allows:
  // done, or the failure when they could not all be written.
  virtual Status write_all(const char* data, std::size_t size) = 0;

  // Everything written so far ends at a flush, which the text streams make
  // only where a line or a prompt ends: a write that fails later takes the
  // sink back to here, so that it never keeps part of a line. A sink that
  // also puts each whole line on stable storage here answers whether it
  // could; a failure fails the flush as a failed write would.
  virtual Status whole_up_to_here() { return Status::done(); }

  // What goes out next is part of a line that later writes finish (a line
  // longer than the buffer): a sink that can keeps anything from ending the
  // program before the line is whole, until the next whole_up_to_here().
  virtual void line_goes_on() {}

  // write_all() and then whole_up_to_here(), in one call, for bytes that
  // end a line or a prompt. A text stream makes it as the last act of its
  // flush, so that none of the stream's own calls is still open under the
  // write: on some systems each call still open when a system call returns
  // costs a guess that fails. Answers as a streambuf's sync() does: 0, or
  // -1 with the failure in `failure`.
  virtual int write_line_end(const char* data, std::size_t size,
                             Status& failure) {
    failure = write_all(data, size);
    if (failure.ok()) failure = whole_up_to_here();
    return failure.ok() ? 0 : -1;
  }
};

#endif  // TEXT_BYTE_CHANNEL_H_
