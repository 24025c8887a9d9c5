#include "os_file.h"

#include <cerrno>
#include <new>
#include <utility>

using Kind = System::Kind;
using Lock_mode = System::Lock_mode;

Status Os_file::describe(System::File_info& info) const {
  if (!described_.ok()) return described_;
  info = info_;
  return Status::done();
}

bool Os_file::never_a_data_file(const System::File_info& info) {
  return info.kind == Kind::none || info.kind == Kind::device;
}

bool Os_file::same_identity(const System::File_info& one,
                            const System::File_info& other) {
  return !never_a_data_file(one) && !never_a_data_file(other) &&
         one.volume == other.volume && one.number == other.number;
}

Same_identity Os_file::same_identity_as(const Os_file& other) const {
  System::File_info one;
  System::File_info two;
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
        if (Status ready = system_.wait_until_ready(fd_, for_writing);
            !ready.ok()) {
          return ready;
        }
        continue;
      default:
        return moved;
    }
  }
}

Status Os_file::read_some(char* buffer, std::size_t size) {
  return until_done(false,
                    [&] { return system_.read_some(fd_, buffer, size); });
}

// A write that moves nothing and tells no error would be made for ever: it
// is a failure of its own.
inline Status Os_file::write_every_byte(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    Status put =
        until_done(true, [&] { return system_.write_some(fd_, data, left); });
    if (!put.ok()) return put;
    if (put.moved == 0) return Status::failed_without_cause();
    data += put.moved;
    left -= put.moved;
  }
  return Status::done(size);
}

Status Os_file::write_all(const char* data, std::size_t size) {
  return write_every_byte(data, size);
}

namespace {

// What the standard stream `fd` is, once it reads and writes in binary.
Os_file::Description stream_described(System& system, int fd) {
  system.use_binary(fd);
  Os_file::Description description;
  description.told = system.describe(fd, description.info);
  return description;
}

}  // namespace

Standard_stream::Standard_stream(System& system, System::Stream which)
    : Os_file(system, System::descriptor_of(which),
              stream_described(system, System::descriptor_of(which))) {}

int Standard_stream::write_line_end(const char* data, std::size_t size,
                                    Status& failure) {
  failure = write_every_byte(data, size);
  return failure.ok() ? 0 : -1;
}

bool Standard_stream::can_read() const {
  return system_.can_read(fd_) &&
         !(described_.ok() && info_.kind == Kind::directory);
}

Named_file::~Named_file() { close(); }

Status Named_file::close() {
  if (closed_) return Status::done();
  before_close();
  closed_ = true;
  return system_.close_file(fd_);
}

namespace {

// A regular file read by a run: locked against writers, and watched, so
// that its end tells whether another program wrote it meanwhile.
class Regular_input final : public Input_file {
 public:
  Regular_input(System& system, int fd, const System::File_info& info)
      : Input_file(system, fd, info) {}

  Status lock_for_reading() override;
  bool was_read_whole() override;
};

// Only a lock that another run holds keeps this run from a file: a file
// system that gives no locks lets it go on.
Status Regular_input::lock_for_reading() {
  Status locked = system_.lock_file(fd_, Lock_mode::shared);
  return locked.code == Status::Code::held ? locked : Status::done();
}

// The file's identity, size, time of the last write and time of the last
// change, as at its open: a copy over it, a cut or an append changes one
// of them, even when its writer set the time of the last write back.
bool Regular_input::was_read_whole() {
  System::File_info now;
  return system_.describe(fd_, now).ok() && now.volume == info_.volume &&
         now.number == info_.number && now.size == info_.size &&
         now.modified == info_.modified && now.changed == info_.changed;
}

// A device or a pipe read as the input: nothing to lock, and nothing to
// compare at its end.
class Stream_input final : public Input_file {
 public:
  Stream_input(System& system, int fd, const System::File_info& info)
      : Input_file(system, fd, info) {}

  Status lock_for_reading() override { return Status::done(); }
};

// A regular file written by a run: locked and emptied, taken back to whole
// lines when a write fails, and synced.
class Regular_output final : public Output_file {
 public:
  Regular_output(System& system, int fd, const System::File_info& info,
                 std::string new_entry)
      : Output_file(system, fd, info), new_entry_(std::move(new_entry)) {}
  ~Regular_output() override { close(); }

  Status lock_and_empty() override;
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

  std::string new_entry_;  // made by this open, until it is synced
  bool holding_ = false;   // the signals that end the program
  long long written_ = 0;  // bytes written
  long long whole_ = 0;    // of those, the ones up to the last whole line
  long long synced_ = 0;   // of those, the ones on stable storage
  bool syncs_every_line_ = false;
};

// Only a lock that another run holds keeps this run from a file.
Status Regular_output::lock_and_empty() {
  Status locked = system_.lock_file(fd_, Lock_mode::exclusive);
  if (locked.code == Status::Code::held) return locked;
  return system_.empty_file(fd_);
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
  system_.truncate_to(fd_, whole_);
  let_signals_go();
  return put;
}

void Regular_output::line_goes_on() {
  if (holding_) return;
  system_.hold_ending_signals();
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
  system_.release_ending_signals();
}

// The new file's name needs to reach the disk once only.
Status Regular_output::sync() {
  Status synced = system_.sync_file(fd_, new_entry_);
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
  Stream_output(System& system, int fd, const System::File_info& info)
      : Output_file(system, fd, info) {}

  Status lock_and_empty() override { return Status::done(); }
  Status sync() override { return Status::done(); }
  void sync_every_line() override {}
};

// Opens `name` and tells what it is; the descriptor is closed again when
// it cannot be told.
Status open_described(System& system, const char* name, System::Access access,
                      int& fd, std::string& new_entry,
                      System::File_info& info) {
  if (Status opened = system.open_file(name, access, fd, new_entry);
      !opened.ok()) {
    return opened;
  }
  Status told = system.describe(fd, info);
  if (!told.ok()) system.close_file(fd);
  return told;
}

// Hands out the file opened on `fd` as a `Made`; the descriptor is closed
// again when no memory is left for the object.
template <typename Made, typename Role, typename... Rest>
void hand_out(std::unique_ptr<Role>& file, System& system, int fd,
              Rest&&... rest) {
  try {
    file.reset(new Made(system, fd, std::forward<Rest>(rest)...));
  } catch (const std::bad_alloc&) {
    system.close_file(fd);
    throw;
  }
}

}  // namespace

// Not every system can read a folder as a file, so none is read.
Status Input_file::open(System& system, const char* name,
                        std::unique_ptr<Input_file>& file) {
  int fd = -1;
  std::string no_entry;
  System::File_info info;
  if (Status opened = open_described(system, name, System::Access::read, fd,
                                     no_entry, info);
      !opened.ok()) {
    return opened;
  }
  switch (info.kind) {
    case Kind::directory:
      system.close_file(fd);
      return Status::failed(EISDIR);
    case Kind::regular:
      hand_out<Regular_input>(file, system, fd, info);
      break;
    default:
      hand_out<Stream_input>(file, system, fd, info);
      break;
  }
  return Status::done();
}

Status Output_file::open(System& system, const char* name,
                         std::unique_ptr<Output_file>& file) {
  int fd = -1;
  std::string new_entry;
  System::File_info info;
  if (Status opened = open_described(system, name, System::Access::write, fd,
                                     new_entry, info);
      !opened.ok()) {
    return opened;
  }
  if (info.kind == Kind::regular) {
    hand_out<Regular_output>(file, system, fd, info, std::move(new_entry));
  } else {
    hand_out<Stream_output>(file, system, fd, info);
  }
  return Status::done();
}
