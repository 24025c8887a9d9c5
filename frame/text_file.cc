#include "text_file.h"

#include <utility>

Text_input_file::Text_input_file(std::unique_ptr<Input_file> file)
    : file_(std::move(file)),
      reader_(*file_, Text_input_buf::default_block_size,
              Text_input_buf::Content::fixed_width_lines) {}

// The first block is read here rather than by the run's first line, so that
// a file that can be no list stops the run before the output is emptied.
// An empty file sets only eofbit, which the run's first read meets. A file
// whose end came with its first block, and was not whole (it changed, or
// could not be looked at again), has failed even while that block's bytes
// are still to be read.
Status Text_input_file::lock() {
  if (Status locked = file_->lock_for_reading(); !locked.ok()) return locked;
  stream().peek();
  return failure();
}

Status Text_input_file::tell_columns(Columns& columns) {
  Text_kind_scan scan;
  if (Status read = file_->scan_text(scan); !read.ok()) return read;
  if (scan.columns(columns)) return Status::done();
  Status mixed = Status::found(Status::mixed_text);
  mixed.moved = static_cast<std::size_t>(scan.first_line_not_utf8());
  return mixed;
}

Text_output_file::Text_output_file(std::unique_ptr<Output_file> file)
    : file_(std::move(file)), writer_(*file_) {}

Status Text_output_file::finish() {
  finished_once_ = true;
  stream().flush();
  finished_ = failure();
  if (finished_.ok()) finished_ = file_->sync();
  return finished_;
}

Status Text_output_file::close() {
  if (!finished_once_) finish();
  Status closed = file_->close();
  return finished_.ok() ? closed : finished_;
}
