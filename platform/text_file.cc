#include "text_file.h"

Text_input_file::Text_input_file(const char* name)
    : file_(name, Os_file::Mode::read), buffer_(file_), stream_(&buffer_) {}

Text_output_file::Text_output_file(const char* name)
    : file_(name, Os_file::Mode::write), buffer_(file_), stream_(&buffer_) {}

bool Text_output_file::close() {
  bool flushed = !is_open() || static_cast<bool>(stream_.flush());
  bool synced = flushed && file_.sync();
  return file_.close() && synced;
}
