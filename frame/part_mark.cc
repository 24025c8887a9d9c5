#include "part_mark.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "os_file.h"

namespace {

using Kind = Files::Kind;

// The words that open every mark, after the list's name.
constexpr char is_part_written[] = " is part-written: ";
// A mark is a few lines: anything longer is no mark.
constexpr std::size_t longest_mark = 1024;

// The mark's words: what it is and when it goes, for the operator who
// finds it, then the copy, on a line of its own, for the runs.
std::string text_of(const Data_file& list, const char* program,
                    const Copy_record& copy) {
  const std::string name = list.name;
  std::string text = name + is_part_written + program +
                     " began to write it and has not ended whole.\r\n"
                     "This file goes by itself once " +
                     program + " ends whole.\r\ncopy ";
  if (!copy.made) return text + "none\r\n";
  const Files::File_info& made = copy.copy;
  return text + list.kept_as + " " + std::to_string(made.size) + " " +
         std::to_string(made.volume) + " " + std::to_string(made.number) + " " +
         std::to_string(made.modified.seconds) + " " +
         std::to_string(made.modified.fraction) + "\r\n";
}

// The number that stands at `at` of `text`, up to `end`, which is passed
// over too: digits only, with a minus sign first where `Number` is signed.
template <typename Number>
bool read_number(const std::string& text, std::size_t& at, Number& number,
                 char end) {
  const bool negative =
      std::is_signed<Number>::value && at < text.size() && text[at] == '-';
  if (negative) ++at;
  std::size_t digits = 0;
  unsigned long long read = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (++digits > 18) return false;  // no time or size has more
    read = read * 10 + static_cast<unsigned long long>(text[at] - '0');
  }
  if (digits == 0 || at >= text.size() || text[at] != end) return false;
  ++at;
  // Eighteen digits fit every type read here.
  const Number value = static_cast<Number>(read);
  number = negative ? static_cast<Number>(0 - value) : value;
  return true;
}

// The copy that a mark's words record; false when they are no mark's.
bool record_of(const std::string& text, const Data_file& list,
               Copy_record& copy) {
  const std::string opening = std::string(list.name) + is_part_written;
  const std::size_t line = text.find("\r\ncopy ");
  if (text.compare(0, opening.size(), opening) != 0 ||
      line == std::string::npos) {
    return false;
  }
  std::size_t at = line + 7;
  copy = Copy_record{};
  if (text.compare(at, std::string::npos, "none\r\n") == 0) return true;
  const std::string kept = std::string(list.kept_as) + " ";
  if (text.compare(at, kept.size(), kept) != 0) return false;
  at += kept.size();
  Files::File_info& made = copy.copy;
  made.kind = Kind::regular;
  copy.made = read_number(text, at, made.size, ' ') &&
              read_number(text, at, made.volume, ' ') &&
              read_number(text, at, made.number, ' ') &&
              read_number(text, at, made.modified.seconds, ' ') &&
              read_number(text, at, made.modified.fraction, '\r') &&
              text.compare(at, std::string::npos, "\n") == 0;
  return copy.made;
}

// The bytes of the mark `name`, a regular file, up to one more than a mark
// can hold.
Status read_mark(Files& files, const char* name, std::string& text) {
  std::unique_ptr<Input_file> file;
  if (Status opened = Input_file::open(files, name, file); !opened.ok()) {
    return opened;
  }
  char block[longest_mark + 1];
  std::size_t got = 0;
  Status read = Status::done();
  while (got < sizeof block) {
    read = file->read_some(block + got, sizeof block - got);
    if (!read.ok() || read.moved == 0) break;
    got += read.moved;
  }
  const Status closed = file->close();
  if (!read.ok()) return read;
  text.assign(block, got);
  return closed;
}

// The mark's bytes under `made`, synced, then closed.
Status write_mark(Files& files, Process& process, const char* made,
                  const std::string& text) {
  std::unique_ptr<Output_file> file;
  if (Status opened = Output_file::create_new(files, process, made, file);
      !opened.ok()) {
    return opened;
  }
  Status written = file->write_all(text.data(), text.size());
  if (written.ok()) written = file->sync();
  const Status closed = file->close();
  return written.ok() ? closed : written;
}

// Whether the files `one` and `other` hold the same bytes, read through
// descriptors of their own.
Status same_bytes(Files& files, const char* one, const char* other,
                  bool& same) {
  same = false;
  std::unique_ptr<Input_file> first;
  std::unique_ptr<Input_file> second;
  if (Status opened = Input_file::open(files, one, first); !opened.ok()) {
    return opened;
  }
  if (Status opened = Input_file::open(files, other, second); !opened.ok()) {
    return opened;
  }
  char block[4096];
  char again[sizeof block];
  for (;;) {
    Status got = first->read_some(block, sizeof block);
    if (!got.ok()) return got;
    std::size_t matched = 0;
    while (matched < got.moved) {
      Status more = second->read_some(again, got.moved - matched);
      if (!more.ok()) return more;
      if (more.moved == 0 ||
          std::memcmp(block + matched, again, more.moved) != 0) {
        return Status::done();
      }
      matched += more.moved;
    }
    if (got.moved == 0) {
      Status more = second->read_some(again, 1);
      same = more.ok() && more.moved == 0;
      return more;
    }
  }
}

// A mark whose list holds again the bytes of the copy it records: the list
// was brought back from its copy, and is whole.
Status brought_back(Files& files, const Data_file& list,
                    const Copy_record& copy, bool& back) {
  back = false;
  Files::File_info now;
  if (!copy_is_recorded(files, list, copy) ||
      !files.describe_named(list.name, now).ok() || now.kind != Kind::regular ||
      now.size != copy.copy.size) {
    return Status::done();
  }
  return same_bytes(files, list.name, list.kept_as, back);
}

}  // namespace

Status find_mark(Files& files, const Data_file& list, Mark_found& found,
                 Copy_record& copy) {
  found = Mark_found::none;
  copy = Copy_record{};
  Files::File_info info;
  if (Status told = files.describe_named(list.marked_as, info); !told.ok()) {
    return told;
  }
  if (info.kind == Kind::none) return Status::done();
  found = Mark_found::not_a_mark;
  if (info.kind != Kind::regular) return Status::done();
  std::string text;
  try {
    if (Status read = read_mark(files, list.marked_as, text); !read.ok()) {
      return read;
    }
    if (!record_of(text, list, copy)) return Status::done();
  } catch (const std::bad_alloc&) {
    return Status::failed(ENOMEM);
  }
  bool back = false;
  if (Status compared = brought_back(files, list, copy, back); !compared.ok()) {
    return compared;
  }
  found = back ? Mark_found::none : Mark_found::mark;
  if (back) copy = Copy_record{};
  return Status::done();
}

// A mark left half made by a power cut is removed first, and so is one
// that failed.
Status make_mark(Files& files, Process& process, const Data_file& list,
                 const char* program, const Copy_record& copy) {
  if (Status removed = files.remove_file(list.kept_while_made); !removed.ok()) {
    return removed;
  }
  Status made = Status::failed(ENOMEM);
  try {
    made = write_mark(files, process, list.kept_while_made,
                      text_of(list, program, copy));
  } catch (const std::bad_alloc&) {
    // as if the mark could not be written
  }
  if (made.ok())
    made = files.replace_file(list.kept_while_made, list.marked_as);
  if (!made.ok()) files.remove_file(list.kept_while_made);
  return made;
}

Status refuse_part_written(Files& files, const Data_file& list) {
  Mark_found found = Mark_found::none;
  Copy_record copy;
  if (Status looked = find_mark(files, list, found, copy); !looked.ok()) {
    return looked;
  }
  switch (found) {
    case Mark_found::none:
      return Status::done();
    case Mark_found::not_a_mark:
      return Status::found(Status::not_a_mark);
    case Mark_found::mark:
      break;
  }
  return Status::found(copy_is_recorded(files, list, copy)
                           ? Status::part_written
                           : Status::part_written_alone);
}

Status remove_mark(Files& files, const Data_file& list) {
  return list.marked_as ? files.remove_file(list.marked_as) : Status::done();
}

bool copy_is_recorded(Files& files, const Data_file& list,
                      const Copy_record& record) {
  Files::File_info now;
  const Files::File_info& made = record.copy;
  return record.made && files.describe_named(list.kept_as, now).ok() &&
         now.kind == Kind::regular && now.volume == made.volume &&
         now.number == made.number && now.size == made.size &&
         Files::same_time(now.modified, made.modified);
}
