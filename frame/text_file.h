// Data files opened by name as text streams.
#ifndef FRAME_TEXT_FILE_H_
#define FRAME_TEXT_FILE_H_

#include <istream>
#include <ostream>

#include "os_file.h"
#include "text_input.h"
#include "text_output.h"

// A text file opened for reading.
class Text_input_file {
 public:
  Text_input_file(System& system, const char* name);

  // Locks the open file for this run (see Named_file::lock_for_reading())
  // and reads its first block, before any file is emptied: fails when a
  // writer holds it, or it cannot be read, or is no list of lines (UTF-16
  // text).
  Status lock();
  std::istream& stream() { return reader_.stream(); }
  const Os_file& file() const { return file_; }
  // Why the file could not be read: the failing read's Status.
  const Status& failure() const { return reader_.failure(); }
  void close() { file_.close(); }

 private:
  Named_file file_;
  Text_reader reader_;
};

// A text file opened for writing: created if missing, emptied once it is
// locked.
class Text_output_file {
 public:
  Text_output_file(System& system, const char* name);

  bool is_open() const { return file_.is_open(); }
  std::ostream& stream() { return writer_.stream(); }
  Named_file& file() { return file_; }
  // Why the file could not be written: the failing write's Status.
  const Status& failure() const { return writer_.failure(); }
  // Flushes what is held, puts it on stable storage and closes the file;
  // fails if any of these failed, with the first failure's cause.
  Status close();

 private:
  Named_file file_;
  Text_writer writer_;
};

#endif  // FRAME_TEXT_FILE_H_
