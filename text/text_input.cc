#include "text_input.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <limits>
#include <new>

namespace {
constexpr char carriage_return = '\r';
constexpr char end_of_text = '\x1a';  // Ctrl+Z

// The byte order marks that editors put at the start of a text file.
constexpr char utf8_mark[] = "\xef\xbb\xbf";
constexpr char utf16_little_endian_mark[] = "\xff\xfe";
constexpr char utf16_big_endian_mark[] = "\xfe\xff";
constexpr std::size_t utf8_mark_size = sizeof utf8_mark - 1;
constexpr std::size_t utf16_mark_size = sizeof utf16_little_endian_mark - 1;

// Whether `size` bytes are the start of `mark`, or all of it.
bool begins(const char* bytes, std::size_t size, const char* mark,
            std::size_t mark_size) {
  return size <= mark_size && std::memcmp(bytes, mark, size) == 0;
}

// UTF-16 of Latin letters saved with no mark: a NUL at every other byte of
// its start, in either order, and none between. Text of single bytes never
// holds such a run.
bool looks_like_utf16(const char* bytes, std::size_t size) {
  constexpr std::size_t looked_at = 64;
  const std::size_t looked = std::min(size, looked_at) / 2 * 2;
  if (looked < 2) return false;
  for (const std::size_t nul_at : {std::size_t{0}, std::size_t{1}}) {
    std::size_t at = 0;
    while (at < looked && (bytes[at] == '\0') == (at % 2 == nul_at)) ++at;
    if (at == looked) return true;
  }
  return false;
}

// The same for either UTF-16 mark.
bool begins_utf16_mark(const char* bytes, std::size_t size) {
  return begins(bytes, size, utf16_little_endian_mark, utf16_mark_size) ||
         begins(bytes, size, utf16_big_endian_mark, utf16_mark_size);
}

}  // namespace

// The block holds a whole mark, whatever the size asked for.
Text_input_buf::Text_input_buf(Byte_source& source, std::size_t block_size,
                               Content content)
    : source_(source),
      block_(std::max(block_size, utf8_mark_size)),
      content_(content) {
  setg(block_.data(), block_.data(), block_.data());
}

Text_input_buf::int_type Text_input_buf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  while (state_ == State::open) {
    std::size_t got = 0;
    if (stop_seen_) {
      end();
    } else if (at_start_) {
      got = read_start();
    } else if (Status read = source_.read_some(block_.data(), block_.size());
               !read.ok()) {
      fail(read);
    } else if (read.moved == 0) {
      end();
    } else {
      got = read.moved;
    }
    if (std::size_t kept = translate(got)) {
      setg(block_.data(), block_.data(), block_.data() + kept);
      return traits_type::to_int_type(*gptr());
    }
  }
  setg(block_.data(), block_.data(), block_.data());
  if (state_ == State::failed) throw std::ios_base::failure("read error");
  return traits_type::eof();
}

std::streamsize Text_input_buf::showmanyc() { return ended() ? -1 : 0; }

std::size_t Text_input_buf::read_start() {
  at_start_ = false;
  std::size_t size = 0;
  while (size == 0 || (size < utf8_mark_size && may_be_a_mark(size))) {
    Status got = source_.read_some(block_.data() + size, block_.size() - size);
    if (!got.ok()) {
      fail(got);
      return 0;
    }
    if (got.moved == 0) {
      end();
      break;
    }
    size += got.moved;
  }
  const char* start = block_.data();
  if (content_ == Content::fixed_width_lines &&
      ((size >= utf16_mark_size && begins_utf16_mark(start, utf16_mark_size)) ||
       looks_like_utf16(start, size))) {
    fail(Status::found(Status::utf16_text));
    return 0;
  }
  if (size >= utf8_mark_size &&
      begins(start, utf8_mark_size, utf8_mark, utf8_mark_size)) {
    size -= utf8_mark_size;
    std::memmove(block_.data(), start + utf8_mark_size, size);
  }
  return size;
}

bool Text_input_buf::may_be_a_mark(std::size_t size) const {
  const char* start = block_.data();
  if (begins(start, size, utf8_mark, utf8_mark_size)) return true;
  return content_ == Content::fixed_width_lines &&
         begins_utf16_mark(start, size);
}

// The CRs are found and the text between them moved down a piece at a time,
// not byte by byte: most lines hold one CR, at their end.
std::size_t Text_input_buf::translate(std::size_t size) {
  char* begin = block_.data();
  char* text_end = begin + size;
  if (auto* stop = static_cast<char*>(std::memchr(begin, end_of_text, size))) {
    text_end = stop;
    stop_seen_ = true;
  }
  char* kept = static_cast<char*>(std::memchr(
      begin, carriage_return, static_cast<std::size_t>(text_end - begin)));
  if (kept == nullptr) return static_cast<std::size_t>(text_end - begin);
  for (const char* from = kept + 1; from < text_end;) {
    const auto* next = static_cast<const char*>(std::memchr(
        from, carriage_return, static_cast<std::size_t>(text_end - from)));
    const char* piece_end = next ? next : text_end;
    const auto length = static_cast<std::size_t>(piece_end - from);
    std::memmove(kept, from, length);
    kept += length;
    from = piece_end + 1;
  }
  return static_cast<std::size_t>(kept - begin);
}

void Text_input_buf::end() {
  if (state_ != State::open) return;
  if (Status whole = source_.still_as_read(); whole.ok()) {
    state_ = State::ended;
  } else {
    fail(whole);
  }
}

void Text_input_buf::fail(const Status& why) {
  state_ = State::failed;
  failure_ = why;
}

namespace {

// Reads the line's first `keep` characters into `room` (room for one more)
// and passes over the rest: false when no line could be read, else how
// many were kept in `taken`.
bool read_start_into(std::istream& in, char* room, std::size_t keep,
                     std::size_t& taken) {
  // A failed read of the buffer below reaches us as badbit: the stream
  // catches what underflow() throws (see Text_input_buf) and rethrows it
  // only when its exceptions() ask for it, which ours never do.
  in.getline(room, static_cast<std::streamsize>(keep + 1));
  taken = static_cast<std::size_t>(in.gcount());
  if (in.bad()) return false;
  if (in.fail()) {
    if (in.eof()) return false;  // nothing was left to read
    // Longer than `keep`: what is left of the line is passed over.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (in.bad()) return false;  // a line cut short is no line
  } else if (!in.eof()) {
    --taken;  // the line feed, which is not part of the line
  }
  return true;
}

// A start that fits here is read on the stack and copied once, with no
// filling of the string first: the record lines and the answers.
constexpr std::size_t short_start = 63;

}  // namespace

bool read_line_start(std::istream& in, std::string& start, std::size_t keep) {
  std::size_t taken = 0;
  if (keep <= short_start) {
    char room[short_start + 1];
    if (!read_start_into(in, room, keep, taken)) return false;
    try {
      start.assign(room, taken);
    } catch (const std::bad_alloc&) {
      in.setstate(std::ios_base::badbit);  // no room for the line's start
      return false;
    }
    return true;
  }
  try {
    start.assign(keep + 1, '\0');
  } catch (const std::bad_alloc&) {
    in.setstate(std::ios_base::badbit);  // no room even for the line's start
    return false;
  }
  if (!read_start_into(in, &start[0], keep, taken)) return false;
  start.resize(taken);
  return true;
}
