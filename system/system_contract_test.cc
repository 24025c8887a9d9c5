#include "system_contract_test.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using Access = System::Access;
using Code = Status::Code;
using File_info = System::File_info;
using Kind = System::Kind;
using Lock_mode = System::Lock_mode;
using Terminal_modes = System::Terminal_modes;

// Skips the case, by name and with the fixture's reason, where the fixture
// cannot give what it needs.
#define NEEDS(need)                                      \
  do {                                                   \
    if (const char* why = fixture().cannot_give(need)) { \
      GTEST_SKIP() << "cannot be shown here: " << why;   \
    }                                                    \
  } while (false)

// A descriptor of `name` opened for `access`; -1 when it did not open.
int opened(System& system, const std::string& name, Access access) {
  int fd = -1;
  std::string new_entry;
  Status status = system.open_file(name.c_str(), access, fd, new_entry);
  EXPECT_TRUE(status.ok()) << name << " did not open, error " << status.error;
  return status.ok() ? fd : -1;
}

std::string read_all(System& system, int fd) {
  std::string all;
  for (;;) {
    char buffer[64];
    Status got = system.read_some(fd, buffer, sizeof buffer);
    EXPECT_TRUE(got.ok()) << "error " << got.error;
    if (!got.ok() || got.moved == 0) return all;
    all.append(buffer, got.moved);
  }
}

bool write_whole(System& system, int fd, const std::string& bytes) {
  Status put = system.write_some(fd, bytes.data(), bytes.size());
  return put.ok() && put.moved == bytes.size();
}

// An answer of a call that reads, after a wait of up to `milliseconds`.
std::string read_within(System& system, int fd, int milliseconds,
                        Status& status) {
  char buffer[64];
  status = system.read_within(fd, buffer, sizeof buffer, milliseconds);
  return status.ok() ? std::string(buffer, status.moved) : std::string();
}

// What one call answered, named for it: a row of a table of calls that
// must each fail.
struct Call_answer {
  const char* call;
  Status answer;
};

}  // namespace

int SystemContract::error_where_had(const char* call, int error) const {
  const char* const* missing = GetParam().calls_not_here;
  for (; missing && *missing; ++missing) {
    if (std::string(*missing) == call) return ENOSYS;
  }
  return error;
}

namespace {

// Each call of the table fails, with the runtime's number `error` (ENOSYS
// for a call that the system does not have).
#define EXPECT_EACH_FAILED_WITH(error, ...)                   \
  do {                                                        \
    for (const Call_answer& call :                            \
         std::initializer_list<Call_answer>{__VA_ARGS__}) {   \
      EXPECT_EQ(call.answer.code, Code::failed) << call.call; \
      EXPECT_EQ(system().runtime_error_of(call.answer),       \
                error_where_had(call.call, error))            \
          << call.call;                                       \
    }                                                         \
  } while (false)

// Switches the terminal out of line mode and echo, as the pause does.
bool to_single_keys(System& system, int terminal) {
  Terminal_modes modes;
  if (!system.terminal_modes(terminal, modes).ok()) return false;
  modes.line_mode = false;
  modes.echo = false;
  return system.set_terminal_modes(terminal, modes).ok();
}

// === The files ===============================================================

// --- open_file ---------------------------------------------------------------

// An existing file opens for reading above the standard streams, reads
// whole and then gives the end; a missing one does not open and is not
// made.
TEST_P(SystemContract, OpenFileForReadingTakesOnlyAFileThatIsThere) {
  fixture().write_file("in.dat", "S042\r\n");
  int fd = -1;
  std::string new_entry = "stale";
  ASSERT_TRUE(system().open_file("in.dat", Access::read, fd, new_entry).ok());
  EXPECT_GT(fd, 2);
  EXPECT_EQ(new_entry, "");
  EXPECT_EQ(read_all(system(), fd), "S042\r\n");
  EXPECT_TRUE(system().close_file(fd).ok());

  EXPECT_EQ(system().open_file("none.dat", Access::read, fd, new_entry).code,
            Code::failed);
  EXPECT_FALSE(fixture().has_file("none.dat"));
}

// A file opened for writing is made when missing, its entry named where
// the system needs it synced; one that is there is kept as it is.
TEST_P(SystemContract, OpenFileForWritingMakesAMissingFileAndEmptiesNone) {
  fixture().write_file("out.dat", "old\r\n");
  int fd = -1;
  std::string new_entry = "stale";
  ASSERT_TRUE(system().open_file("out.dat", Access::write, fd, new_entry).ok());
  EXPECT_GT(fd, 2);
  EXPECT_EQ(new_entry, "");
  EXPECT_TRUE(system().close_file(fd).ok());
  EXPECT_EQ(fixture().contents_of("out.dat"), "old\r\n");

  ASSERT_TRUE(system().open_file("new.dat", Access::write, fd, new_entry).ok());
  EXPECT_TRUE(fixture().has_file("new.dat"));
  const std::string name = "new.dat";
  EXPECT_TRUE(new_entry.empty() ||
              (new_entry.size() >= name.size() &&
               new_entry.compare(new_entry.size() - name.size(), name.size(),
                                 name) == 0))
      << new_entry;
  EXPECT_TRUE(system().close_file(fd).ok());
}

// A new file is made only where its name is free, and is empty; a name
// that is taken is left as it was.
TEST_P(SystemContract, OpenFileAsNewTakesOnlyAFreeName) {
  fixture().write_file("taken.dat", "abc");
  int fd = -1;
  std::string entry;
  EXPECT_EQ(
      system().open_file("taken.dat", Access::create_new, fd, entry).error,
      EEXIST);
  EXPECT_EQ(fixture().contents_of("taken.dat"), "abc");
  fd = opened(system(), "new.dat", Access::create_new);
  ASSERT_TRUE(system().write_some(fd, "xy", 2).ok());
  EXPECT_TRUE(system().close_file(fd).ok());
  EXPECT_EQ(fixture().contents_of("new.dat"), "xy");
}

// --- describe and describe_named ---------------------------------------------

// Two opens of one file are one file; two files are two; what is written
// shows in the size.
TEST_P(SystemContract, DescribeTellsWhichFileADescriptorIsOpenOn) {
  fixture().write_file("a.dat", "abc");
  fixture().write_file("b.dat", "");
  const int first = opened(system(), "a.dat", Access::read);
  const int again = opened(system(), "a.dat", Access::write);
  const int other = opened(system(), "b.dat", Access::read);
  System::File_info one, two, three;
  ASSERT_TRUE(system().describe(first, one).ok());
  ASSERT_TRUE(system().describe(again, two).ok());
  ASSERT_TRUE(system().describe(other, three).ok());
  EXPECT_EQ(one.kind, Kind::regular);
  EXPECT_EQ(one.size, 3);
  EXPECT_TRUE(one.volume == two.volume && one.number == two.number);
  EXPECT_FALSE(one.volume == three.volume && one.number == three.number);

  ASSERT_TRUE(write_whole(system(), again, "abcdef"));
  System::File_info grown;
  ASSERT_TRUE(system().describe(first, grown).ok());
  EXPECT_EQ(grown.size, 6);

  for (int fd : {first, again, other})
    EXPECT_TRUE(system().close_file(fd).ok());
}

// A name is described as its file is, without opening it; a name of no
// file is no file; a name that cannot be looked up fails.
TEST_P(SystemContract, DescribeNamedTellsWhatANameLeadsTo) {
  fixture().write_file("a.dat", "abc");
  const int fd = opened(system(), "a.dat", Access::read);
  System::File_info by_descriptor, by_name;
  ASSERT_TRUE(system().describe(fd, by_descriptor).ok());
  ASSERT_TRUE(system().describe_named("a.dat", by_name).ok());
  EXPECT_EQ(by_name.kind, Kind::regular);
  EXPECT_EQ(by_name.volume, by_descriptor.volume);
  EXPECT_EQ(by_name.number, by_descriptor.number);
  EXPECT_EQ(by_name.size, 3);
  EXPECT_TRUE(System::same_time(by_name.modified, by_descriptor.modified));
  EXPECT_TRUE(system().close_file(fd).ok());

  for (const char* nowhere : {"none.dat", "no-folder/none.dat"}) {
    System::File_info missing;
    missing.kind = Kind::regular;
    EXPECT_TRUE(system().describe_named(nowhere, missing).ok()) << nowhere;
    EXPECT_EQ(missing.kind, Kind::none) << nowhere;
  }

  const std::string too_long(4096, 'n');
  System::File_info unknown;
  EXPECT_EQ(system().describe_named(too_long.c_str(), unknown).code,
            Code::failed);
}

// A folder is a folder by name, and by descriptor where it opens.
TEST_P(SystemContract, DescribeTellsAFolder) {
  NEEDS(Contract_need::folders);
  fixture().make_folder("lists");
  System::File_info named;
  ASSERT_TRUE(system().describe_named("lists", named).ok());
  EXPECT_EQ(named.kind, Kind::directory);
  int fd = -1;
  std::string new_entry;
  if (system().open_file("lists", Access::read, fd, new_entry).ok()) {
    System::File_info opened_folder;
    EXPECT_TRUE(system().describe(fd, opened_folder).ok());
    EXPECT_EQ(opened_folder.kind, Kind::directory);
    EXPECT_TRUE(system().close_file(fd).ok());
  }
}

TEST_P(SystemContract, DescribeTellsATerminalAsADevice) {
  NEEDS(Contract_need::terminal);
  System::File_info info;
  ASSERT_TRUE(system().describe(fixture().terminal(), info).ok());
  EXPECT_EQ(info.kind, Kind::device);
}

TEST_P(SystemContract, DescribeOfAClosedDescriptorTellsNoFile) {
  fixture().write_file("a.dat", "abc");
  const int fd = opened(system(), "a.dat", Access::read);
  ASSERT_TRUE(system().close_file(fd).ok());
  System::File_info info;
  info.kind = Kind::regular;
  EXPECT_TRUE(system().describe(fd, info).ok());
  EXPECT_EQ(info.kind, Kind::none);
}

// --- lock_file ---------------------------------------------------------------

// Readers share a lock; a writer's keeps out every other open, whichever
// lock it asks; a lock is let go when its descriptor closes.
TEST_P(SystemContract, LockFileKeepsOutOtherOpensUntilTheClose) {
  fixture().write_file("a.dat", "abc");
  const int reader = opened(system(), "a.dat", Access::read);
  const int other_reader = opened(system(), "a.dat", Access::read);
  EXPECT_TRUE(system().lock_file(reader, Lock_mode::shared).ok());
  EXPECT_TRUE(system().lock_file(other_reader, Lock_mode::shared).ok());
  EXPECT_TRUE(system().close_file(reader).ok());
  EXPECT_TRUE(system().close_file(other_reader).ok());

  const int writer = opened(system(), "a.dat", Access::write);
  const int second = opened(system(), "a.dat", Access::write);
  const int third = opened(system(), "a.dat", Access::read);
  ASSERT_TRUE(system().lock_file(writer, Lock_mode::exclusive).ok());
  EXPECT_EQ(system().lock_file(second, Lock_mode::exclusive).code, Code::held);
  EXPECT_EQ(system().lock_file(third, Lock_mode::shared).code, Code::held);
  EXPECT_TRUE(system().close_file(writer).ok());
  EXPECT_TRUE(system().lock_file(second, Lock_mode::exclusive).ok());
  EXPECT_TRUE(system().close_file(second).ok());
  EXPECT_TRUE(system().close_file(third).ok());
}

// --- read_some ---------------------------------------------------------------

// What a descriptor was not opened for fails, and changes nothing: a read
// of one open only for writing, a write or a cut back (whatever else of the
// call would succeed: a seek there does) of one open only for reading. One
// row a call.
TEST_P(SystemContract, WhatADescriptorWasNotOpenedForFails) {
  fixture().write_file("a.dat", "S042\r\nS043");
  const int reader = opened(system(), "a.dat", Access::read);
  const int writer = opened(system(), "a.dat", Access::write);
  char buffer[8];
  const Call_answer rows[] = {
      {"read_some", system().read_some(writer, buffer, sizeof buffer)},
      {"write_some", system().write_some(reader, "x", 1)},
      {"truncate_to", system().truncate_to(reader, 6)},
  };
  for (const Call_answer& row : rows) {
    EXPECT_EQ(row.answer.code, Code::failed) << row.call;
  }
  EXPECT_TRUE(system().close_file(writer).ok());
  EXPECT_TRUE(system().close_file(reader).ok());
  EXPECT_EQ(fixture().contents_of("a.dat"), "S042\r\nS043");
}

// A descriptor that does not wait answers "not ready" while it has nothing,
// never the end.
TEST_P(SystemContract, ReadSomeOfADescriptorThatIsNotReady) {
  NEEDS(Contract_need::not_ready_input);
  const int fd = fixture().input_not_ready();
  char buffer[8];
  EXPECT_EQ(system().read_some(fd, buffer, sizeof buffer).code,
            Code::not_ready);
}

// A signal that interrupts a read before anything came, or a write before
// anything moved, is told apart from the end, from done and from a
// failure. One row a call, each where the fixture can give it.
TEST_P(SystemContract, ACallThatASignalInterruptsIsMadeAgain) {
  NEEDS(Contract_need::interrupted_call);
  char buffer[8];
  const Call_answer rows[] = {
      {"read_some", system().read_some(fixture().input_interrupted(), buffer,
                                       sizeof buffer)},
      {"write_some",
       system().write_some(fixture().output_interrupted(), "x", 1)},
  };
  for (const Call_answer& row : rows) {
    EXPECT_EQ(row.answer.code, Code::interrupted) << row.call;
  }
}

// Out of line mode with no minimum, a read of nothing is "not ready",
// whatever its size, never the end.
TEST_P(SystemContract, ReadSomeOfNothingOutOfLineModeIsNotReady) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  Terminal_modes modes;
  ASSERT_TRUE(system().terminal_modes(terminal, modes).ok());
  modes.line_mode = false;
  modes.fewest_bytes = 0;
  modes.wait_tenths = 0;
  ASSERT_TRUE(system().set_terminal_modes(terminal, modes).ok());
  for (std::size_t size : {std::size_t{1}, std::size_t{8}}) {
    char buffer[8];
    EXPECT_EQ(system().read_some(terminal, buffer, size).code, Code::not_ready)
        << size;
  }
}

// In line mode, a read gives one line as it was typed.
TEST_P(SystemContract, ReadSomeOfATerminalGivesALine) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  fixture().type("11B\nrest\n");
  char buffer[64];
  Status got = system().read_some(terminal, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, got.moved), "11B\n");
}

// --- write_some --------------------------------------------------------------

// A write puts its bytes where the last one ended, over what was there.
TEST_P(SystemContract, WriteSomePutsItsBytesInTurn) {
  fixture().write_file("out.dat", "old list\r\n");
  const int fd = opened(system(), "out.dat", Access::write);
  ASSERT_TRUE(write_whole(system(), fd, "S042"));
  ASSERT_TRUE(write_whole(system(), fd, "\r\nS043"));
  EXPECT_EQ(fixture().contents_of("out.dat"), "S042\r\nS043");
  EXPECT_TRUE(system().close_file(fd).ok());
}

// A write that the descriptor cannot take whole moves what it takes and
// tells how much; the next one is "not ready", never a failure.
TEST_P(SystemContract, WriteSomeMovesWhatFitsThenIsNotReady) {
  NEEDS(Contract_need::full_output);
  const int fd = fixture().output_soon_full();
  const std::string large(1 << 20, 'x');
  Status put = system().write_some(fd, large.data(), large.size());
  ASSERT_TRUE(put.ok());
  EXPECT_GT(put.moved, 0u);
  EXPECT_LT(put.moved, large.size());
  EXPECT_EQ(system().write_some(fd, large.data(), large.size()).code,
            Code::not_ready);
}

// --- read_at -----------------------------------------------------------------

// A read at an offset gives the bytes from there, and none at the end,
// and leaves the descriptor's position where it was.
TEST_P(SystemContract, ReadAtReadsFromTheOffsetAndKeepsThePosition) {
  fixture().write_file("a.dat", "S042\r\nS043\r\n");
  const int fd = opened(system(), "a.dat", Access::read);
  char buffer[16];
  ASSERT_EQ(system().read_some(fd, buffer, 2).moved, 2u);
  const struct {
    long long offset;
    std::string gives;
  } reads[] = {{0, "S042\r\nS043\r\n"}, {6, "S043\r\n"}, {12, ""}, {40, ""}};
  for (const auto& read : reads) {
    Status got = system().read_at(fd, read.offset, buffer, sizeof buffer);
    ASSERT_TRUE(got.ok()) << read.offset;
    EXPECT_EQ(std::string(buffer, got.moved), read.gives) << read.offset;
  }
  Status next = system().read_some(fd, buffer, 2);
  EXPECT_EQ(std::string(buffer, next.moved), "42");
  EXPECT_TRUE(system().close_file(fd).ok());
}

// --- wait_until_ready --------------------------------------------------------

// The wait for reading ends once the descriptor has bytes, which a read
// then gives.
TEST_P(SystemContract, WaitUntilReadyEndsOnceThereAreBytesToRead) {
  NEEDS(Contract_need::not_ready_input);
  const int fd = fixture().input_not_ready();
  fixture().make_ready("ab");
  EXPECT_TRUE(system().wait_until_ready(fd, false).ok());
  char buffer[8];
  Status got = system().read_some(fd, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, got.moved), "ab");
}

// The wait for writing ends once there is room, which a write then takes.
TEST_P(SystemContract, WaitUntilReadyEndsOnceThereIsRoomToWrite) {
  NEEDS(Contract_need::full_output);
  const int fd = fixture().output_soon_full();
  const std::string large(1 << 20, 'x');
  while (system().write_some(fd, large.data(), large.size()).ok()) {
  }
  fixture().make_room();
  EXPECT_TRUE(system().wait_until_ready(fd, true).ok());
  Status put = system().write_some(fd, large.data(), 1);
  EXPECT_TRUE(put.ok());
  EXPECT_EQ(put.moved, 1u);
}

// --- empty_file, truncate_to, sync_file --------------------------------------

// Emptying leaves nothing.
TEST_P(SystemContract, EmptyFileLeavesNothing) {
  fixture().write_file("out.dat", "old list\r\n");
  const int fd = opened(system(), "out.dat", Access::write);
  ASSERT_TRUE(system().empty_file(fd).ok());
  EXPECT_EQ(fixture().contents_of("out.dat"), "");
  EXPECT_TRUE(system().close_file(fd).ok());
}

// Cutting back keeps the first bytes.
TEST_P(SystemContract, TruncateToKeepsTheFirstBytes) {
  fixture().write_file("out.dat", "S042\r\nS043");
  const int fd = opened(system(), "out.dat", Access::write);
  ASSERT_TRUE(system().truncate_to(fd, 6).ok());
  EXPECT_EQ(fixture().contents_of("out.dat"), "S042\r\n");
  EXPECT_TRUE(system().close_file(fd).ok());
}

// A file made by this open is synced with its new entry.
TEST_P(SystemContract, SyncFilePutsANewFileAndItsEntryOnStorage) {
  int fd = -1;
  std::string new_entry;
  ASSERT_TRUE(system().open_file("new.dat", Access::write, fd, new_entry).ok());
  ASSERT_TRUE(write_whole(system(), fd, "S042\r\n"));
  EXPECT_TRUE(system().sync_file(fd, new_entry).ok());
  EXPECT_TRUE(system().sync_file(fd, "").ok());
  EXPECT_TRUE(system().close_file(fd).ok());
  EXPECT_EQ(fixture().contents_of("new.dat"), "S042\r\n");
}

// --- remove_file, replace_file -----------------------------------------------

// A name goes; one that is not there is done all the same.
TEST_P(SystemContract, RemoveFileTakesTheNameAway) {
  fixture().write_file("a.tmp", "abc");
  EXPECT_TRUE(system().remove_file("a.tmp").ok());
  EXPECT_FALSE(fixture().has_file("a.tmp"));
  EXPECT_TRUE(system().remove_file("a.tmp").ok());
}

// The file takes the new name with its bytes, the old name goes, and what
// the new name named before is replaced; a file that is not there fails.
TEST_P(SystemContract, ReplaceFileGivesTheFileTheOtherName) {
  fixture().write_file("a.tmp", "new copy");
  fixture().write_file("a.bak", "old copy");
  EXPECT_TRUE(system().replace_file("a.tmp", "a.bak").ok());
  EXPECT_FALSE(fixture().has_file("a.tmp"));
  EXPECT_EQ(fixture().contents_of("a.bak"), "new copy");
  EXPECT_EQ(system().replace_file("a.tmp", "a.bak").code, Code::failed);
  EXPECT_EQ(fixture().contents_of("a.bak"), "new copy");
}

// --- set_permissions -----------------------------------------------------

// The bits given are the bits told, whatever the umask made the file with,
// and the file is still written through the descriptor that set them.
TEST_P(SystemContract, SetPermissionsGivesTheBitsTold) {
  NEEDS(Contract_need::permission_bits);
  for (unsigned bits : {0600u, 0640u, 0444u}) {
    const int fd = opened(system(), "a.tmp", Access::create_new);
    EXPECT_TRUE(system().set_permissions(fd, bits).ok()) << bits;
    EXPECT_TRUE(write_whole(system(), fd, "ab")) << bits;
    File_info info;
    ASSERT_TRUE(system().describe(fd, info).ok());
    EXPECT_EQ(info.permissions, bits);
    EXPECT_TRUE(system().close_file(fd).ok());
    EXPECT_EQ(fixture().contents_of("a.tmp"), "ab");
    ASSERT_TRUE(system().remove_file("a.tmp").ok());
  }
}

// A system that keeps no bits of a file's own leaves the file as it was.
TEST_P(SystemContract, SetPermissionsWhereNoneAreKeptChangesNothing) {
  if (!fixture().cannot_give(Contract_need::permission_bits)) {
    GTEST_SKIP() << "this system keeps a file's own bits";
  }
  const int fd = opened(system(), "a.tmp", Access::create_new);
  EXPECT_TRUE(system().set_permissions(fd, 0444).ok());
  EXPECT_TRUE(write_whole(system(), fd, "ab"));
  EXPECT_TRUE(system().close_file(fd).ok());
  EXPECT_TRUE(system().replace_file("a.tmp", "a.bak").ok());
  EXPECT_EQ(fixture().contents_of("a.bak"), "ab");
}

// --- copy_some ---------------------------------------------------------------

// The bytes go from one file's position to the other's, in as many calls as
// the system takes, and the source's end moves none; or the system cannot
// copy within itself, and says so before a byte moved.
TEST_P(SystemContract, CopySomeCopiesFromOnePositionToTheOther) {
  fixture().write_file("a.dat", "abcdefgh");
  const int from = opened(system(), "a.dat", Access::read);
  char skipped[2];
  ASSERT_TRUE(system().read_some(from, skipped, sizeof skipped).ok());
  const int to = opened(system(), "b.tmp", Access::create_new);
  Status moved = system().copy_some(from, to, 64);
  if (moved.failed_with(ENOSYS)) {
    EXPECT_TRUE(system().close_file(to).ok());
    EXPECT_EQ(fixture().contents_of("b.tmp"), "");
    EXPECT_TRUE(system().close_file(from).ok());
    GTEST_SKIP() << "this system copies through the caller's buffer";
  }
  std::size_t total = 0;
  while (moved.ok() && moved.moved > 0) {
    total += moved.moved;
    moved = system().copy_some(from, to, 64);
  }
  EXPECT_TRUE(moved.ok()) << "error " << moved.error;
  EXPECT_EQ(total, 6u);
  EXPECT_TRUE(system().close_file(to).ok());
  EXPECT_TRUE(system().close_file(from).ok());
  EXPECT_EQ(fixture().contents_of("b.tmp"), "cdefgh");
}

// --- use_binary --------------------------------------------------------------

// Bytes go out and come back as they are: no line end, CR or byte 26 is
// translated.
TEST_P(SystemContract, UseBinaryKeepsEveryByteAsItIs) {
  const std::string bytes("a\r\nb\n\x1a\r\0z", 10);
  const int writer = opened(system(), "bytes.dat", Access::write);
  system().use_binary(writer);
  ASSERT_TRUE(write_whole(system(), writer, bytes));
  EXPECT_TRUE(system().close_file(writer).ok());
  const int reader = opened(system(), "bytes.dat", Access::read);
  system().use_binary(reader);
  EXPECT_EQ(read_all(system(), reader), bytes);
  EXPECT_TRUE(system().close_file(reader).ok());
  EXPECT_EQ(fixture().contents_of("bytes.dat"), bytes);
}

// --- can_read ----------------------------------------------------------------

// A file open for reading can give answers; one open for writing only, or
// closed, cannot. One row a descriptor.
TEST_P(SystemContract, CanReadOnlyADescriptorOpenForReading) {
  fixture().write_file("a.dat", "abc");
  const int reader = opened(system(), "a.dat", Access::read);
  const int writer = opened(system(), "a.dat", Access::write);
  const int closed = opened(system(), "a.dat", Access::write);
  ASSERT_TRUE(system().close_file(closed).ok());
  const struct {
    const char* what;
    int fd;
    bool can;
  } rows[] = {
      {"open for reading", reader, true},
      {"open for writing", writer, false},
      {"closed", closed, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(system().can_read(row.fd), row.can) << row.what;
  }
  EXPECT_TRUE(system().close_file(writer).ok());
  EXPECT_TRUE(system().close_file(reader).ok());
}

TEST_P(SystemContract, CanReadATerminal) {
  NEEDS(Contract_need::terminal);
  EXPECT_TRUE(system().can_read(fixture().terminal()));
}

// --- a descriptor that is not open -------------------------------------------

// Each call of a file on a descriptor that is not open fails, as a failure
// of the file (a lock that fails so is never taken for a file system that
// gives no locks), with EBADF, and changes nothing; a description tells no
// file. One row a call.
TEST_P(SystemContract, FileCallsOnAClosedDescriptorFail) {
  fixture().write_file("a.dat", "abc");
  const int fd = opened(system(), "a.dat", Access::write);
  ASSERT_TRUE(system().close_file(fd).ok());
  char buffer[8];
  EXPECT_EACH_FAILED_WITH(
      EBADF, {"lock_file", system().lock_file(fd, Lock_mode::shared)},
      {"read_some", system().read_some(fd, buffer, sizeof buffer)},
      {"write_some", system().write_some(fd, "x", 1)},
      {"read_at", system().read_at(fd, 0, buffer, sizeof buffer)},
      {"empty_file", system().empty_file(fd)},
      {"truncate_to", system().truncate_to(fd, 1)},
      {"wait_until_ready", system().wait_until_ready(fd, false)},
      {"sync_file", system().sync_file(fd, "")},
      {"close_file", system().close_file(fd)},
      {"copy_some", system().copy_some(fd, fd, 1)});
  EXPECT_EQ(fixture().contents_of("a.dat"), "abc");
}

// --- set_ and put_back_console_code_pages
// --------------------------------------

// Either code page may be asked for, and the console's own put back, twice
// over; a put back with none changed does nothing.
TEST_P(SystemContract, CodePagesAreSetAndPutBack) {
  EXPECT_TRUE(system().put_back_console_code_pages().ok());
  for (const auto page : {System::Code_page::utf8, System::Code_page::ansi}) {
    const Status set = system().set_console_code_pages(page);
    EXPECT_TRUE(set.ok() || set.code == Status::Code::failed);
    EXPECT_TRUE(system().put_back_console_code_pages().ok());
  }
}

// === The terminal ============================================================

// --- is_terminal -------------------------------------------------------------

// A data file is no terminal.
TEST_P(SystemContract, IsTerminalOfADataFileIsNo) {
  fixture().write_file("a.dat", "abc");
  const int reader = opened(system(), "a.dat", Access::read);
  EXPECT_FALSE(system().is_terminal(reader));
  EXPECT_TRUE(system().close_file(reader).ok());
}

TEST_P(SystemContract, IsTerminalOfATerminalIsYes) {
  NEEDS(Contract_need::terminal);
  EXPECT_TRUE(system().is_terminal(fixture().terminal()));
}

// --- terminal_columns --------------------------------------------------------

// A data file has no width; a terminal has one, or none that can be told.
TEST_P(SystemContract, TerminalColumnsOfADataFileAreNone) {
  fixture().write_file("a.dat", "abc");
  const int reader = opened(system(), "a.dat", Access::read);
  EXPECT_EQ(system().terminal_columns(reader), 0);
  EXPECT_TRUE(system().close_file(reader).ok());
}

TEST_P(SystemContract, TerminalColumnsOfATerminalAreItsWidth) {
  NEEDS(Contract_need::terminal);
  EXPECT_EQ(system().terminal_columns(fixture().terminal()), terminal_width);
}

// --- terminal_modes, set_, keep_ and put_back_terminal_modes -----------------

// The modes are read as the terminal has them: a fixture's terminal is in
// line mode with echo.
TEST_P(SystemContract, TerminalModesTellsTheTerminalsModes) {
  NEEDS(Contract_need::terminal);
  Terminal_modes callers;
  ASSERT_TRUE(system().terminal_modes(fixture().terminal(), callers).ok());
  EXPECT_TRUE(callers.line_mode);
  EXPECT_TRUE(callers.echo);
}

// Every mode that the frame sets is set as asked, and read back so.
TEST_P(SystemContract, SetTerminalModesSetsEveryOne) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  Terminal_modes keys;
  ASSERT_TRUE(system().terminal_modes(terminal, keys).ok());
  ASSERT_TRUE(system().keep_terminal_modes(terminal).ok());
  keys.line_mode = false;
  keys.echo = false;
  keys.cr_read_as_lf = false;
  keys.cr_dropped = true;
  keys.lf_read_as_cr = true;
  keys.fewest_bytes = 0;
  keys.wait_tenths = 3;
  ASSERT_TRUE(system().set_terminal_modes(terminal, keys).ok());
  Terminal_modes now;
  ASSERT_TRUE(system().terminal_modes(terminal, now).ok());
  EXPECT_EQ(now.line_mode, false);
  EXPECT_EQ(now.echo, false);
  EXPECT_EQ(now.cr_read_as_lf, false);
  EXPECT_EQ(now.cr_dropped, true);
  EXPECT_EQ(now.lf_read_as_cr, true);
  EXPECT_EQ(now.fewest_bytes, 0);
  EXPECT_EQ(now.wait_tenths, 3);
  EXPECT_TRUE(system().put_back_terminal_modes().ok());
}

// The modes kept come back, every one of them, however they were set
// meanwhile.
TEST_P(SystemContract, PutBackTerminalModesGivesBackTheKeptOnes) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  Terminal_modes callers;
  ASSERT_TRUE(system().terminal_modes(terminal, callers).ok());
  ASSERT_TRUE(system().keep_terminal_modes(terminal).ok());
  ASSERT_TRUE(to_single_keys(system(), terminal));
  ASSERT_TRUE(system().put_back_terminal_modes().ok());
  Terminal_modes now;
  ASSERT_TRUE(system().terminal_modes(terminal, now).ok());
  EXPECT_EQ(now.line_mode, callers.line_mode);
  EXPECT_EQ(now.echo, callers.echo);
  EXPECT_EQ(now.cr_read_as_lf, callers.cr_read_as_lf);
  EXPECT_EQ(now.fewest_bytes, callers.fewest_bytes);
}

// With none kept, a put back does nothing, and is done.
TEST_P(SystemContract, PutBackTerminalModesWithNoneKeptIsDone) {
  EXPECT_TRUE(system().put_back_terminal_modes().ok());
}

// A descriptor that is no terminal has no modes to read, set or keep
// (ENOTTY). One row a call.
TEST_P(SystemContract, TerminalCallsOnADataFileFail) {
  fixture().write_file("a.dat", "abc");
  const int fd = opened(system(), "a.dat", Access::read);
  Terminal_modes modes;
  EXPECT_EACH_FAILED_WITH(
      ENOTTY, {"terminal_modes", system().terminal_modes(fd, modes)},
      {"set_terminal_modes", system().set_terminal_modes(fd, modes)},
      {"keep_terminal_modes", system().keep_terminal_modes(fd)});
  EXPECT_TRUE(system().close_file(fd).ok());
}

// A descriptor that is not open is no terminal, and has nothing to read
// or throw away (EBADF). One row a call.
TEST_P(SystemContract, TerminalCallsOnAClosedDescriptorFail) {
  fixture().write_file("a.dat", "abc");
  const int fd = opened(system(), "a.dat", Access::read);
  ASSERT_TRUE(system().close_file(fd).ok());
  Terminal_modes modes;
  char buffer[8];
  EXPECT_EACH_FAILED_WITH(
      EBADF, {"terminal_modes", system().terminal_modes(fd, modes)},
      {"set_terminal_modes", system().set_terminal_modes(fd, modes)},
      {"keep_terminal_modes", system().keep_terminal_modes(fd)},
      {"read_within", system().read_within(fd, buffer, sizeof buffer, 0)},
      {"discard_typed_ahead", system().discard_typed_ahead(fd)});
  EXPECT_FALSE(system().is_terminal(fd));
  EXPECT_EQ(system().terminal_columns(fd), 0);
}

// --- read_within and discard_typed_ahead -------------------------------------

// A read within a time answers "not ready" once the time ran out with
// nothing typed.
TEST_P(SystemContract, ReadWithinOfNothingIsNotReadyOnceTheTimeRanOut) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  ASSERT_TRUE(to_single_keys(system(), terminal));
  Status status;
  EXPECT_EQ(read_within(system(), terminal, 20, status), "");
  EXPECT_EQ(status.code, Code::not_ready);
}

// A read within a time gives what was typed.
TEST_P(SystemContract, ReadWithinGivesWhatWasTyped) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  ASSERT_TRUE(to_single_keys(system(), terminal));
  fixture().type("y");
  Status status;
  EXPECT_EQ(read_within(system(), terminal, 1000, status), "y");
  EXPECT_TRUE(status.ok());
}

// What was typed and not read is thrown away; what comes after is not.
TEST_P(SystemContract, DiscardTypedAheadThrowsAwayWhatWasNotRead) {
  NEEDS(Contract_need::terminal);
  const int terminal = fixture().terminal();
  ASSERT_TRUE(to_single_keys(system(), terminal));
  fixture().type("abc");
  Status status;
  ASSERT_EQ(read_within(system(), terminal, 1000, status).substr(0, 1), "a");
  fixture().type("def");
  EXPECT_TRUE(system().discard_typed_ahead(terminal).ok());
  EXPECT_EQ(read_within(system(), terminal, 20, status), "");
  EXPECT_EQ(status.code, Code::not_ready);
  fixture().type("z");
  EXPECT_EQ(read_within(system(), terminal, 1000, status), "z");
}

// === The process =============================================================

// --- prepare_process ---------------------------------------------------------

// Once prepared, a write to a reader that has gone is a failure, which the
// program reports, not the end of the program.
TEST_P(SystemContract, PrepareProcessMakesAGoneReaderAFailure) {
  NEEDS(Contract_need::gone_reader);
  system().prepare_process();
  EXPECT_EQ(system().write_some(fixture().pipe_without_reader(), "x", 1).code,
            Code::failed);
}

// --- hold_ending_signals and release_ending_signals --------------------------

TEST_P(SystemContract, HoldEndingSignalsHoldsThemBack) {
  NEEDS(Contract_need::held_signals);
  EXPECT_FALSE(fixture().ending_signals_held());
  system().hold_ending_signals();
  EXPECT_TRUE(fixture().ending_signals_held());
  system().release_ending_signals();
}

TEST_P(SystemContract, ReleaseEndingSignalsLetsThemGo) {
  NEEDS(Contract_need::held_signals);
  system().hold_ending_signals();
  system().release_ending_signals();
  EXPECT_FALSE(fixture().ending_signals_held());
}

// --- line_end ----------------------------------------------------------------

TEST_P(SystemContract, LineEndIsTheSystemsOwn) {
  EXPECT_STREQ(system().line_end(), GetParam().line_end);
}

// --- paused_own_way ----------------------------------------------------------

// A system without a pause of its own says so, and the frame pauses.
TEST_P(SystemContract, PausedOwnWayIsNoWhereTheSystemHasNone) {
  NEEDS(Contract_need::own_pause);
  EXPECT_FALSE(system().paused_own_way());
}

// --- console_closes_at_the_end -----------------------------------------------

// A data file as the input never closes a console of its own.
TEST_P(SystemContract, ConsoleClosesAtTheEndNeverOverADataFile) {
  fixture().write_file("a.dat", "abc");
  const int reader = opened(system(), "a.dat", Access::read);
  EXPECT_FALSE(system().console_closes_at_the_end(reader));
  EXPECT_TRUE(system().close_file(reader).ok());
}

// A terminal that outlives the program: the one a fixture gives, which the
// program was not started alone on.
TEST_P(SystemContract, ConsoleClosesAtTheEndNotOfATerminalThatStays) {
  NEEDS(Contract_need::terminal);
  EXPECT_FALSE(system().console_closes_at_the_end(fixture().terminal()));
}

}  // namespace
