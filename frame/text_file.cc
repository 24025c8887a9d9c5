#include "text_file.h"

namespace {

// A stream that failed with no failing call under it (memory that ran out
// in the middle of a write, say) still fails.
Status failure_of(const Status& cause) {
  return cause.ok() ? Status::failed(0) : cause;
}

}  // namespace

Text_input_file::Text_input_file(System& system, const char* name)
    : file_(system, name, System::Access::read),
      reader_(file_, Text_input_buf::default_block_size,
              Text_input_buf::Content::fixed_width_lines) {}

// The first block is read here rather than by the run's first line, so that
// a file that can be no list stops the run before the output is emptied.
// An empty file sets only eofbit, which the run's first read meets. A file
// whose end came with its first block, and was not whole (it changed, or
// could not be looked at again), has failed even while that block's bytes
// are still to be read.
Status Text_input_file::lock() {
  if (Status locked = file_.lock_for_reading(); !locked.ok()) return locked;
  stream().peek();
  if (stream().bad() || reader_.buffer().failed()) {
    return failure_of(reader_.failure());
  }
  return Status::done();
}

Text_output_file::Text_output_file(System& system, const char* name)
    : file_(system, name, System::Access::write), writer_(file_) {}

Status Text_output_file::close() {
  const bool flushed = !is_open() || static_cast<bool>(stream().flush());
  Status synced = flushed ? file_.sync() : failure_of(writer_.failure());
  Status closed = file_.close();
  return synced.ok() ? closed : synced;
}
