#include "text_file.h"

Text_input_file::Text_input_file(const char* name)
    : file_(name, Os_file::Mode::read),
      buffer_(file_, Text_input_buf::default_block_size,
              Text_input_buf::Content::fixed_width_lines),
      stream_(&buffer_) {}

// The first block is read here rather than by the run's first line, so that
// a file that can be no list stops the run before the output is emptied.
// An empty file sets only eofbit, which the run's first read meets.
bool Text_input_file::take() {
  if (!is_open() || !file_.take_for_reading()) return false;
  stream_.peek();
  return !stream_.bad();
}

Text_output_file::Text_output_file(const char* name)
    : file_(name, Os_file::Mode::write), buffer_(file_), stream_(&buffer_) {}

bool Text_output_file::close() {
  bool flushed = !is_open() || static_cast<bool>(stream_.flush());
  bool synced = flushed && file_.sync();
  return file_.close() && synced;
}
