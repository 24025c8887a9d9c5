#include "text_file.h"

Text_input_file::Text_input_file(os_calls::System& system, const char* name)
    : file_(system, name, os_calls::Access::read),
      reader_(file_, Text_input_buf::default_block_size,
              Text_input_buf::Content::fixed_width_lines) {}

// The first block is read here rather than by the run's first line, so that
// a file that can be no list stops the run before the output is emptied.
// An empty file sets only eofbit, which the run's first read meets.
os_calls::Status Text_input_file::take() {
  if (os_calls::Status taken = file_.take_for_reading(); !taken.ok()) {
    return taken;
  }
  stream().peek();
  return os_calls::done_if(!stream().bad());
}

Text_output_file::Text_output_file(os_calls::System& system, const char* name)
    : file_(system, name, os_calls::Access::write), writer_(file_) {}

// The stream's failure is the badbit of its buffer's failed write, which
// has no Status of its own.
os_calls::Status Text_output_file::close() {
  bool flushed = !is_open() || static_cast<bool>(stream().flush());
  os_calls::Status synced = flushed ? file_.sync() : os_calls::failed();
  os_calls::Status closed = file_.close();
  return synced.ok() ? closed : synced;
}
