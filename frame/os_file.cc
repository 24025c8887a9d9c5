#include "os_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

using Kind = Files::Kind;
using Lock_mode = Files::Lock_mode;

Status Os_file::describe(Files::File_info& info) const {
  if (!described_.ok()) return described_;
  info = info_;
  return Status::done();
}

bool Os_file::is_a_device(const Files::File_info& info) {
  return info.kind == Kind::none || info.kind == Kind::device;
}

bool Os_file::same_identity(const Files::File_info& one,
                            const Files::File_info& other) {
  return !is_a_device(one) && !is_a_device(other) &&
         one.volume == other.volume && one.number == other.number;
}

Same_identity Os_file::same_identity_as(const Os_file& other) const {
  Files::File_info one;
  Files::File_info two;
  if (!describe(one).ok() || !other.describe(two).ok()) {
    return Same_identity::cannot_tell;
  }
  return same_identity(one, two) ? Same_identity::yes : Same_identity::no;
}

// Makes `call` again while a signal interrupts it or the descriptor is not
// ready yet; returns what it moved, or why it could not.
template <typename Call>
Status Os_file::until_done(bool for_writing, Call call) {
  for (;;) {
    Status moved = call();
    switch (moved.code) {
      case Status::Code::interrupted:
        continue;
      case Status::Code::not_ready:
        if (Status ready = files_.wait_until_ready(fd_, for_writing);
            !ready.ok()) {
          return ready;
        }
        continue;
      default:
        return moved;
    }
  }
}

inline Status Os_file::read_here(char* buffer, std::size_t size) {
  return until_done(false, [&] { return files_.read_some(fd_, buffer, size); });
}

// A write that moves nothing and tells no error would be made for ever: it
// is a failure of its own.
inline Status Os_file::write_every_byte(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    Status put =
        until_done(true, [&] { return files_.write_some(fd_, data, left); });
    if (!put.ok()) return put;
    if (put.moved == 0) return Status::found(Status::no_progress);
    data += put.moved;
    left -= put.moved;
  }
  return Status::done(size);
}

Status Standard_input::read_some(char* buffer, std::size_t size) {
  return read_here(buffer, size);
}

Status Input_file::read_some(char* buffer, std::size_t size) {
  return read_here(buffer, size);
}

Status Standard_output::write_all(const char* data, std::size_t size) {
  return write_every_byte(data, size);
}

Status Output_file::write_all(const char* data, std::size_t size) {
  return write_every_byte(data, size);
}

namespace {

// What the standard stream `fd` is, once it reads and writes in binary.
Os_file::Description stream_described(Files& files, int fd) {
  files.use_binary(fd);
  Os_file::Description description;
  description.described = files.describe(fd, description.info);
  return description;
}

}  // namespace

Standard_input::Standard_input(Files& files)
    : Os_file(
          files, Files::descriptor_of(Files::Stream::input),
          stream_described(files, Files::descriptor_of(Files::Stream::input))) {
}

Standard_output::Standard_output(Files& files, Files::Stream which)
    : Os_file(files, Files::descriptor_of(which),
              stream_described(files, Files::descriptor_of(which))) {}

int Standard_output::write_line_end(const char* data, std::size_t size,
                                    Status& failure) {
  failure = write_every_byte(data, size);
  return failure.ok() ? 0 : -1;
}

bool Standard_input::can_read() const {
  return files_.can_read(fd_) &&
         !(described_.ok() && info_.kind == Kind::directory);
}

Named_file::~Named_file() { close(); }

Status Named_file::close() {
  if (closed_) return Status::done();
  before_close();
  closed_ = true;
  return files_.close_file(fd_);
}

namespace {

// A digest of the bytes of a list, to tell one version of it from another
// whatever the file system's clock keeps. The bytes are taken eight at a
// time, in four lanes that the processor works on side by side, so that a
// list costs a small part of the time its reading takes; the lane of each
// word is set by its place in the list, so the digest is the same however
// the reads cut it. Each step is a bijection of its lane for a given word,
// so a list that differs in one word always differs in its digest.
class Digest {
 public:
  void add(const char* bytes, std::size_t size) {
    if (pending_size_ > 0) {
      const std::size_t taken = std::min(word_size - pending_size_, size);
      std::memcpy(pending_ + pending_size_, bytes, taken);
      pending_size_ += taken;
      bytes += taken;
      size -= taken;
      if (pending_size_ < word_size) return;
      mix(word_at(pending_));
      pending_size_ = 0;
    }
    for (; size >= word_size && words_ % lane_count != 0;
         bytes += word_size, size -= word_size) {
      mix(word_at(bytes));
    }
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    const std::size_t steps = size / (lane_count * word_size);
    for (std::size_t i = 0; i < steps; ++i, bytes += lane_count * word_size) {
      a = step(a, word_at(bytes));
      b = step(b, word_at(bytes + word_size));
      c = step(c, word_at(bytes + 2 * word_size));
      d = step(d, word_at(bytes + 3 * word_size));
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
    words_ += steps * lane_count;
    size -= steps * lane_count * word_size;
    for (; size >= word_size; bytes += word_size, size -= word_size) {
      mix(word_at(bytes));
    }
    std::memcpy(pending_, bytes, size);
    pending_size_ = size;
  }

  bool operator==(const Digest& other) const {
    return std::equal(lanes_, lanes_ + lane_count, other.lanes_) &&
           words_ == other.words_ && pending_size_ == other.pending_size_ &&
           std::memcmp(pending_, other.pending_, pending_size_) == 0;
  }

 private:
  static constexpr std::size_t word_size = 8;
  static constexpr std::size_t lane_count = 4;

  static std::uint64_t word_at(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, word_size);
    return word;
  }
  static std::uint64_t step(std::uint64_t lane, std::uint64_t word) {
    const std::uint64_t mixed = (lane ^ word) * 0x9e3779b97f4a7c15;
    return (mixed << 31) | (mixed >> 33);
  }
  void mix(std::uint64_t word) {
    std::uint64_t& lane = lanes_[words_++ % lane_count];
    lane = step(lane, word);
  }

  std::uint64_t lanes_[lane_count] = {1, 2, 3, 4};
  std::uint64_t words_ = 0;
  char pending_[word_size] = {};
  std::size_t pending_size_ = 0;
};

// A regular file read by a run: locked against writers, and watched, so
// that its end tells whether another program wrote it meanwhile.
class Regular_input final : public Input_file {
 public:
  Regular_input(Files& files, int fd, const Files::File_info& info)
      : Input_file(files, fd, info) {}

  Status lock_for_reading() override;
  Status scan_text(Text_kind_scan& scan) override;
  // Every byte read goes into the digest.
  Status read_some(char* buffer, std::size_t size) override;
  Status still_as_read() override;

 private:
  // Reads the bytes given again, from the file as it is now, into a digest.
  Status read_again(Digest& again);

  Digest digest_;             // of the bytes given
  long long given_ = 0;       // bytes given
  bool reached_end_ = false;  // a read found the file's end
};

// Only a lock that another run holds, or one that the system refused for a
// cause of its own (a sandbox, an I/O error), keeps this run from a file: a
// file system that gives no locks lets it go on.
Status locked_or_none(Status locked) {
  return locked.code == Status::Code::no_locks ? Status::done() : locked;
}

Status Regular_input::lock_for_reading() {
  return locked_or_none(files_.lock_file(fd_, Lock_mode::shared));
}

Status Regular_input::read_some(char* buffer, std::size_t size) {
  Status got = read_here(buffer, size);
  if (!got.ok()) return got;
  if (got.moved == 0 && size > 0) reached_end_ = true;
  digest_.add(buffer, got.moved);
  given_ += static_cast<long long>(got.moved);
  return got;
}

// First the cheap look: the file's identity, size, time of the last write
// and time of the last change, as at its open. A copy over it, a cut or an
// append changes one of them where the file system's clock is fine enough,
// even when its writer set the time of the last write back. Where it is
// not (FAT keeps 2 seconds, some drivers never move the time, and the change
// time is the write time), the bytes given are read again and compared: a
// copy of the same size over the list within one tick changes them. A list
// read to its end must still end there; one cut at a byte 26 may hold
// anything after it.
Status Regular_input::still_as_read() {
  Files::File_info now;
  if (Status told = files_.describe(fd_, now); !told.ok()) return told;
  if (!same_identity(now, info_) || now.size != info_.size ||
      !Files::same_time(now.modified, info_.modified) ||
      !Files::same_time(now.changed, info_.changed) ||
      (reached_end_ && now.size != given_)) {
    return Status::found(Status::changed);
  }
  Digest again;
  if (Status read = read_again(again); !read.ok()) return read;
  return again == digest_ ? Status::done() : Status::found(Status::changed);
}

// In blocks on the stack, as read_again() reads, four times as large: the
// whole list goes through here before any of it is used.
Status Regular_input::scan_text(Text_kind_scan& scan) {
  constexpr char end_of_list = 26;
  char block[64 * 1024];
  for (long long at = 0;;) {
    Status got = until_done(
        false, [&] { return files_.read_at(fd_, at, block, sizeof block); });
    if (!got.ok()) return got;
    if (got.moved == 0) return Status::done();
    if (const void* end = std::memchr(block, end_of_list, got.moved)) {
      scan.add(block,
               static_cast<std::size_t>(static_cast<const char*>(end) - block));
      return Status::done();
    }
    scan.add(block, got.moved);
    at += static_cast<long long>(got.moved);
  }
}

// In blocks on the stack: a list of any size costs no memory here.
Status Regular_input::read_again(Digest& again) {
  char block[16 * 1024];
  for (long long at = 0; at < given_;) {
    const auto wanted = static_cast<std::size_t>(
        std::min<long long>(static_cast<long long>(sizeof block), given_ - at));
    Status got = until_done(
        false, [&] { return files_.read_at(fd_, at, block, wanted); });
    if (!got.ok()) return got;
    if (got.moved == 0) return Status::found(Status::changed);  // now shorter
    again.add(block, got.moved);
    at += static_cast<long long>(got.moved);
  }
  return Status::done();
}

// A device or a pipe read as the input: nothing to lock, and nothing to
// compare at its end.
class Stream_input final : public Input_file {
 public:
  Stream_input(Files& files, int fd, const Files::File_info& info)
      : Input_file(files, fd, info) {}

  Status lock_for_reading() override { return Status::done(); }
  Status scan_text(Text_kind_scan&) override { return Status::done(); }
};

// A regular file written by a run: locked and emptied, taken back to whole
// lines when a write fails, and synced.
class Regular_output final : public Output_file {
 public:
  Regular_output(Files& files, Process& process, int fd,
                 const Files::File_info& info, std::string new_entry)
      : Output_file(files, fd, info),
        process_(process),
        new_entry_(std::move(new_entry)) {}
  ~Regular_output() override { close(); }

  Status lock() override;
  Status empty() override { return files_.empty_file(fd_); }
  bool holds_bytes() const override { return info_.size > 0; }
  Status keep_copy(const char* name, const char* made,
                   const char* kept) override;
  Status sync() override;
  void sync_every_line() override { syncs_every_line_ = true; }

  // A write that fails part way (a full disk) is taken back to the last
  // whole_up_to_here(), so that the file keeps whole lines.
  Status write_all(const char* data, std::size_t size) override;
  // A line that takes several writes holds back the signals that end the
  // program until it is whole (whole_up_to_here()).
  void line_goes_on() override;
  // After sync_every_line(), each whole line is also synced here.
  Status whole_up_to_here() override;
  int write_line_end(const char* data, std::size_t size,
                     Status& failure) override {
    failure = write_here(data, size);
    if (failure.ok()) failure = whole_here();
    return failure.ok() ? 0 : -1;
  }

 private:
  // The bodies of write_all() and whole_up_to_here(), made in the caller's
  // own frame.
  Status write_here(const char* data, std::size_t size);
  Status whole_here();
  void before_close() override { let_signals_go(); }
  void let_signals_go();

  Process& process_;       // whose signals a line holds
  std::string new_entry_;  // made by this open, until it is synced
  bool holding_ = false;   // the signals that end the program
  long long written_ = 0;  // bytes written
  long long whole_ = 0;    // of those, the ones up to the last whole line
  long long synced_ = 0;   // of those, the ones on stable storage
  bool syncs_every_line_ = false;
};

Status Regular_output::lock() {
  return locked_or_none(files_.lock_file(fd_, Lock_mode::exclusive));
}

Status Regular_output::write_all(const char* data, std::size_t size) {
  return write_here(data, size);
}

inline Status Regular_output::write_here(const char* data, std::size_t size) {
  Status put = write_every_byte(data, size);
  if (put.ok()) {
    written_ += static_cast<long long>(size);
    return put;
  }
  // Take back what was written of a line that could not be finished.
  // Should even that fail, the write's failure is reported all the same.
  files_.truncate_to(fd_, whole_);
  let_signals_go();
  return put;
}

void Regular_output::line_goes_on() {
  if (holding_) return;
  process_.hold_ending_signals();
  holding_ = true;
}

Status Regular_output::whole_up_to_here() { return whole_here(); }

inline Status Regular_output::whole_here() {
  whole_ = written_;
  let_signals_go();
  if (!syncs_every_line_ || synced_ == written_) return Status::done();
  return sync();
}

void Regular_output::let_signals_go() {
  if (!holding_) return;
  holding_ = false;
  process_.release_ending_signals();
}

// The new file's name needs to reach the disk once only.
Status Regular_output::sync() {
  Status synced = files_.sync_file(fd_, new_entry_);
  if (synced.ok()) {
    synced_ = written_;
    new_entry_.clear();
  }
  return synced;
}

// A device or a pipe written as the output: nothing to lock, empty or
// sync, and its writes, which may wait for ever, keep every signal.
class Stream_output final : public Output_file {
 public:
  Stream_output(Files& files, int fd, const Files::File_info& info)
      : Output_file(files, fd, info) {}

  Status lock() override { return Status::done(); }
  Status empty() override { return Status::done(); }
  bool holds_bytes() const override { return false; }
  Status keep_copy(const char*, const char*, const char*) override {
    return Status::done();
  }
  Status sync() override { return Status::done(); }
  void sync_every_line() override {}
};

// Opens `name` and tells what it is; the descriptor is closed again when
// it cannot be told.
Status open_described(Files& files, const char* name, Files::Access access,
                      int& fd, std::string& new_entry, Files::File_info& info) {
  if (Status opened = files.open_file(name, access, fd, new_entry);
      !opened.ok()) {
    return opened;
  }
  Status told = files.describe(fd, info);
  if (!told.ok()) files.close_file(fd);
  return told;
}

// Hands out the file opened on `fd` as a `Made`; the descriptor is closed
// again when no memory is left for the object.
template <typename Made, typename Role, typename... Rest>
void make_file(std::unique_ptr<Role>& file, Files& files, int fd,
               Rest&&... rest) {
  try {
    file.reset(new Made(std::forward<Rest>(rest)...));
  } catch (const std::bad_alloc&) {
    files.close_file(fd);
    throw;
  }
}

}  // namespace

// Not every system can read a folder as a file, so none is read.
Status Input_file::open(Files& files, const char* name,
                        std::unique_ptr<Input_file>& file) {
  int fd = -1;
  std::string no_entry;
  Files::File_info info;
  if (Status opened =
          open_described(files, name, Files::Access::read, fd, no_entry, info);
      !opened.ok()) {
    return opened;
  }
  switch (info.kind) {
    case Kind::directory:
      files.close_file(fd);
      return Status::failed(EISDIR);
    case Kind::regular:
      make_file<Regular_input>(file, files, fd, files, fd, info);
      break;
    default:
      make_file<Stream_input>(file, files, fd, files, fd, info);
      break;
  }
  return Status::done();
}

Status Output_file::open(Files& files, Process& process, const char* name,
                         std::unique_ptr<Output_file>& file) {
  return open_as(files, process, name, Files::Access::write, file);
}

Status Output_file::create_new(Files& files, Process& process, const char* name,
                               std::unique_ptr<Output_file>& file) {
  return open_as(files, process, name, Files::Access::create_new, file);
}

Status Output_file::open_as(Files& files, Process& process, const char* name,
                            Files::Access access,
                            std::unique_ptr<Output_file>& file) {
  int fd = -1;
  std::string new_entry;
  Files::File_info info;
  if (Status opened = open_described(files, name, access, fd, new_entry, info);
      !opened.ok()) {
    return opened;
  }
  // A new file's entry needs no sync of its own: the name it takes next
  // is synced (Files::replace_file()).
  if (access == Files::Access::create_new) new_entry.clear();
  if (info.kind == Kind::regular) {
    make_file<Regular_output>(file, files, fd, files, process, fd, info,
                              std::move(new_entry));
  } else {
    make_file<Stream_output>(file, files, fd, files, fd, info);
  }
  return Status::done();
}

Status Output_file::lock_and_empty() {
  if (Status locked = lock(); !locked.ok()) return locked;
  return empty();
}

namespace {

// Every byte of `from` to `to`: within the system where it can, else in
// blocks on the stack.
Status copy_bytes(Files& files, Input_file& from, Output_file& to) {
  constexpr std::size_t most = std::size_t{1} << 30;
  Status moved = files.copy_some(from.descriptor(), to.descriptor(), most);
  if (!moved.failed_with(ENOSYS)) {
    while (moved.ok() && moved.moved > 0) {
      moved = files.copy_some(from.descriptor(), to.descriptor(), most);
    }
    return moved;
  }
  char block[64 * 1024];
  for (;;) {
    Status got = from.read_some(block, sizeof block);
    if (!got.ok() || got.moved == 0) return got;
    if (Status put = to.write_all(block, got.moved); !put.ok()) return put;
  }
}

// The copy made under `made`, with the `permissions` of what it copies
// before any byte is in it, whole and synced, then closed.
Status make_copy(Files& files, Process& process, Input_file& from,
                 const char* made, unsigned permissions) {
  std::unique_ptr<Output_file> copy;
  if (Status opened = Output_file::create_new(files, process, made, copy);
      !opened.ok()) {
    return opened;
  }
  Status copied = files.set_permissions(copy->descriptor(), permissions);
  if (copied.ok()) copied = copy_bytes(files, from, *copy);
  if (copied.ok()) copied = copy->sync();
  const Status closed = copy->close();
  return copied.ok() ? closed : copied;
}

}  // namespace

// A copy left half made by a power cut is removed first, and so is one that
// failed.
Status Regular_output::keep_copy(const char* name, const char* made,
                                 const char* kept) {
  std::unique_ptr<Input_file> source;
  if (Status opened = Input_file::open(files_, name, source); !opened.ok()) {
    return opened;
  }
  if (source->same_identity_as(*this) != Same_identity::yes) {
    return Status::found(Status::changed);
  }
  if (Status removed = files_.remove_file(made); !removed.ok()) {
    return removed;
  }
  Status copied = Status::failed(ENOMEM);
  try {
    copied = make_copy(files_, process_, *source, made, info_.permissions);
  } catch (const std::bad_alloc&) {
    // as if the copy had failed
  }
  if (copied.ok()) copied = files_.replace_file(made, kept);
  if (!copied.ok()) files_.remove_file(made);
  return copied;
}
