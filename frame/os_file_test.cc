#include "os_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "failing_system.h"
#include "fake_system.h"
#include "sample_students.h"
#include "text_output.h"

namespace {

// The file `name` opened for its role; none when it did not open.
std::unique_ptr<Output_file> output_named(System& system, const char* name) {
  std::unique_ptr<Output_file> file;
  EXPECT_TRUE(Output_file::open(system, system, name, file).ok()) << name;
  return file;
}

std::unique_ptr<Input_file> input_named(System& system, const char* name) {
  std::unique_ptr<Input_file> file;
  EXPECT_TRUE(Input_file::open(system, name, file).ok()) << name;
  return file;
}

class OsFileTest : public ::testing::Test {
 protected:
  Fake_system system;
  // The same system, its calls counted and failed where a test plans.
  Failing_system planned{system};
};

// A system that takes one byte a write: each write goes on from where the
// one before stopped, loses nothing, and one byte is not a failure.
TEST_F(OsFileTest, ShortWritesGoOnFromWhereTheyStopped) {
  system.most_per_write = 1;
  auto file = output_named(system, "out.dat");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->lock_and_empty().ok());
  const std::string first = sample_students::placed_ann + "\r\n";
  const std::string second = "S043Bob";
  EXPECT_TRUE(file->write_all(first.data(), first.size()).ok());
  file->whole_up_to_here();
  EXPECT_TRUE(file->write_all(second.data(), second.size()).ok());
  EXPECT_EQ(system.files["out.dat"], first + second);
}

// A write that moves nothing and tells no error (a driver or a file system
// that accepts nothing) is a failure, not one to make again for ever; the
// line is taken back.
TEST_F(OsFileTest, AWriteThatMovesNothingFails) {
  planned.faults = {
      {System_call::write_some, "out.dat", 1, Call_fault::short_write, 0}};
  auto file = output_named(planned, "out.dat");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->lock_and_empty().ok());
  const std::string line = sample_students::placed_ann + "\r\n";
  EXPECT_FALSE(file->write_all(line.data(), line.size()).ok());
  EXPECT_EQ(system.files["out.dat"], "");
  EXPECT_EQ(planned.calls[std::make_pair(System_call::write_some,
                                         std::string("out.dat"))],
            1u);
}

TEST_F(OsFileTest, TextLinesThroughOneByteWritesArriveWhole) {
  system.most_per_write = 1;
  auto file = output_named(system, "out.dat");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->lock_and_empty().ok());
  Text_output_buf buffer(*file, 4);  // lines longer than the buffer, too
  std::ostream out(&buffer);
  out << "first line\nsecond\n" << std::flush;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(system.files["out.dat"], "first line\r\nsecond\r\n");
}

// The signals that end the program are held from the first write of a line
// that does not fit the buffer until that line is whole; a line that fits
// goes out in one write, with nothing held.
TEST_F(OsFileTest, ALongLineHoldsTheEndingSignalsUntilItIsWhole) {
  auto file = output_named(planned, "out.dat");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->lock_and_empty().ok());
  Text_output_buf buffer(*file, 4);
  std::ostream out(&buffer);
  out << "first line\n" << std::flush;
  EXPECT_EQ(system.file_writes_held, "hhh");
  EXPECT_FALSE(system.signals_held);
  out << "ab\n" << std::flush;
  EXPECT_EQ(system.file_writes_held, "hhh-");
  // A write that fails mid-line lets them go too.
  planned.faults = {
      {System_call::write_some, "out.dat", 6, Call_fault::io_error}};
  out << "a long line\n" << std::flush;
  EXPECT_TRUE(out.bad());
  EXPECT_FALSE(system.signals_held);
  EXPECT_EQ(system.files["out.dat"], "first line\r\nab\r\n");
}

// A lock that a writer holds, or one that the system refuses for a cause of
// its own (a sandbox that forbids it, say), keeps a run from the file; a
// file system that gives no locks does not. The output is then left as it
// was.
TEST_F(OsFileTest, ARunIsKeptOutByALockHeldOrRefusedButNotByNoLocks) {
  const struct {
    Call_fault fault;
    bool goes_on;
  } cases[] = {{Call_fault::lock_held, false},
               {Call_fault::fails, false},
               {Call_fault::no_locks, true}};
  for (const auto& c : cases) {
    system.files["in.dat"] = "a\n";
    system.files["out.dat"] = "earlier\r\n";
    planned.faults = {{System_call::lock_file, "in.dat", 1, c.fault},
                      {System_call::lock_file, "out.dat", 1, c.fault}};
    planned.calls.clear();
    auto input = input_named(planned, "in.dat");
    auto output = output_named(planned, "out.dat");
    ASSERT_TRUE(input && output);
    const Status read = input->lock_for_reading();
    const Status written = output->lock_and_empty();
    EXPECT_EQ(read.ok(), c.goes_on) << static_cast<int>(c.fault);
    EXPECT_EQ(written.ok(), c.goes_on) << static_cast<int>(c.fault);
    if (c.fault == Call_fault::fails) {
      EXPECT_EQ(read.error, EPERM);
    }
    EXPECT_EQ(system.files["out.dat"], c.goes_on ? "" : "earlier\r\n");
  }
}

// Another program writes the file while it is read (a copy over it, with
// the same bytes): its end tells.
TEST_F(OsFileTest, AnInputWrittenWhileItIsReadDoesNotEndWhole) {
  const std::string list = sample_students::ann + "\r\n";
  system.files["in.dat"] = list;
  auto file = input_named(system, "in.dat");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->lock_for_reading().ok());
  EXPECT_TRUE(file->still_as_read().ok());
  {
    auto other = output_named(system, "in.dat");
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->write_all(list.data(), list.size()).ok());
  }
  EXPECT_EQ(system.files["in.dat"], list);
  EXPECT_FALSE(file->still_as_read().ok());
}

// A writer that puts the file's time of the last write back after a copy
// over it, with other bytes of the same size or with the same bytes: the
// change time, which no program sets, tells.
TEST_F(OsFileTest, AnInputWrittenWithItsTimeSetBackDoesNotEndWhole) {
  const std::string list = sample_students::ann + "\r\n";
  const std::string other = sample_students::bob + "\r\n";
  for (const std::string& written : {other, list}) {
    system.files["in.dat"] = list;
    auto file = input_named(system, "in.dat");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->lock_for_reading().ok());
    const System::File_time before = system.write_time("in.dat");
    {
      auto writer = output_named(system, "in.dat");
      ASSERT_TRUE(writer);
      ASSERT_TRUE(writer->write_all(written.data(), written.size()).ok());
    }
    system.set_write_time("in.dat", before);
    ASSERT_TRUE(System::same_time(system.write_time("in.dat"), before));
    EXPECT_EQ(system.files["in.dat"], written);
    EXPECT_FALSE(file->still_as_read().ok()) << written;
  }
}

// Reads the file to its end through the object, as a run does, in reads
// of `size` bytes at the most.
void read_through(Input_file& file, std::size_t size = 7) {
  char block[64];
  for (;;) {
    Status got = file.read_some(block, std::min(size, sizeof block));
    ASSERT_TRUE(got.ok());
    if (got.moved == 0) return;
  }
}

// On a file system whose change time is its write time, and whose clock
// may not move within a copy (FAT, exFAT), a writer that keeps the size and
// puts the time back leaves only the bytes to tell. A copy of the very same
// bytes changes nothing that was read.
TEST_F(OsFileTest, AnInputChangedWithinOneTickOfItsClockDoesNotEndWhole) {
  system.change_time_is_write_time = true;
  const std::string two =
      sample_students::ann + "\r\n" + sample_students::bob + "\r\n";
  const std::string list = two + two + two;  // read in pieces of 7 bytes
  auto changed_at = [&](std::size_t at) {
    std::string changed = list;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    return changed;
  };
  const struct {
    const char* what;
    std::string written;
    bool whole;
  } cases[] = {
      {"a letter of the first line", changed_at(5), false},
      {"a letter in the middle", changed_at(100), false},
      {"a letter of the last bytes", changed_at(list.size() - 3), false},
      {"two lines swapped", two.substr(30) + two.substr(0, 30) + two + two,
       false},
      {"the same bytes", list, true}};
  for (const auto& c : cases) {
    system.files["in.dat"] = list;
    auto file = input_named(system, "in.dat");
    ASSERT_TRUE(file);
    read_through(*file);
    const System::File_time before = system.write_time("in.dat");
    {
      auto writer = output_named(system, "in.dat");
      ASSERT_TRUE(writer);
      ASSERT_TRUE(writer->write_all(c.written.data(), c.written.size()).ok());
    }
    system.set_write_time("in.dat", before);
    EXPECT_EQ(file->still_as_read().ok(), c.whole) << c.what;
  }
}

// The same bytes read in any pieces, by the run and again at the end (in
// blocks of their own, the last of one byte here), are the same list; one
// byte changed anywhere, within one tick of the clock, is not.
TEST_F(OsFileTest, TheSameBytesReadInAnyPiecesAreTheSameList) {
  system.change_time_is_write_time = true;
  std::string list;
  while (list.size() < 16 * 1024 + 1) {
    list += sample_students::ann + "\r\n" + sample_students::bob + "\r\n";
  }
  list.resize(16 * 1024 + 1);
  const std::size_t pieces[] = {1, 3, 8, 9, 13, 32, 33, 64};
  for (const std::size_t piece : pieces) {
    for (std::size_t changed_at :
         {std::size_t{0}, std::size_t{5}, std::size_t{7}, std::size_t{8},
          std::size_t{31}, std::size_t{4097}, list.size() - 1, list.size()}) {
      system.files["in.dat"] = list;
      system.most_per_read = piece % 2 == 1 ? 7 : 64;
      auto file = input_named(system, "in.dat");
      ASSERT_TRUE(file);
      read_through(*file, piece);
      const System::File_time before = system.write_time("in.dat");
      std::string written = list;
      const bool changed = changed_at < list.size();
      if (changed) written[changed_at] ^= 0x20;
      {
        auto writer = output_named(system, "in.dat");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write_all(written.data(), written.size()).ok());
      }
      system.set_write_time("in.dat", before);
      EXPECT_EQ(file->still_as_read().ok(), !changed)
          << "pieces of " << piece << ", changed at " << changed_at;
    }
  }
}

// A list cut short before it was read, then grown back to its size with
// its time put back: what was read to the end is not the whole list.
TEST_F(OsFileTest, AnInputReadToItsEndMustStillEndThere) {
  system.change_time_is_write_time = true;
  const std::string list = sample_students::ann + "\r\n";
  system.files["in.dat"] = list;
  auto file = input_named(system, "in.dat");
  ASSERT_TRUE(file);
  const System::File_time before = system.write_time("in.dat");
  system.files["in.dat"] = list.substr(0, 10);
  read_through(*file);
  system.files["in.dat"] = list;
  system.set_write_time("in.dat", before);
  EXPECT_FALSE(file->still_as_read().ok());
}

// The read again that tells whether the list changed fails as a read does,
// with its cause; one that a signal interrupts is made again.
TEST_F(OsFileTest, AnInputThatCannotBeReadAgainTellsWhy) {
  for (Call_fault fault : {Call_fault::io_error, Call_fault::interrupted}) {
    system.files["in.dat"] = sample_students::ann + "\r\n";
    planned.faults = {{System_call::read_at, "in.dat", 1, fault}};
    planned.calls.clear();
    auto file = input_named(planned, "in.dat");
    ASSERT_TRUE(file);
    read_through(*file);
    const Status whole = file->still_as_read();
    if (fault == Call_fault::interrupted) {
      EXPECT_TRUE(whole.ok());
    } else {
      EXPECT_EQ(whole.error, EIO);
    }
  }
}

// Times far from the epoch (2300, 2446, 1600) are told apart by their
// seconds and by their parts of a second alone, and an input whose times
// stay as they were ends whole.
TEST_F(OsFileTest, TimesOfAnyYearTellWhetherAnInputChanged) {
  const long long year_2300 = 10413792000;
  const long long year_2446 = 15020000000;
  const long long year_1600 = -11676096000;
  for (long long seconds : {year_2300, year_2446, year_1600}) {
    system.files["in.dat"] = sample_students::ann + "\r\n";
    system.set_write_time("in.dat", {seconds, 999999999});
    auto file = input_named(system, "in.dat");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->lock_for_reading().ok());
    EXPECT_TRUE(file->still_as_read().ok()) << seconds;
    system.set_write_time("in.dat", {seconds, 999999999});
    EXPECT_FALSE(file->still_as_read().ok()) << "a time set again, " << seconds;
  }
}

// A data file learns what it is as it opens: one written without being
// locked and emptied first is still synced, with the name that its open
// created, and a file that cannot be described does not open at all.
TEST_F(OsFileTest, ADataFileKnowsWhatItIsFromItsOpen) {
  {
    auto file = output_named(system, "out.dat");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write_all("a\r\n", 3).ok());
    EXPECT_TRUE(file->sync().ok());
  }
  EXPECT_EQ(system.synced, "out.dat;");
  planned.faults = {{System_call::describe, "out.dat", 1, Call_fault::fails}};
  planned.calls.clear();
  std::unique_ptr<Output_file> undescribed;
  EXPECT_FALSE(
      Output_file::open(planned, planned, "out.dat", undescribed).ok());
  EXPECT_FALSE(undescribed);
  const auto closes =
      std::make_pair(System_call::close_file, std::string("out.dat"));
  EXPECT_EQ(planned.calls[closes], 1u) << "the descriptor is closed again";
  EXPECT_EQ(system.files["out.dat"], "a\r\n");
}

// A failure keeps the system's cause on its way up, through the text stream
// over the file: a full disk is told apart from an I/O error, and an open
// that is refused from a file that is not there.
TEST_F(OsFileTest, AFailureKeepsItsCause) {
  const struct {
    Call_fault fault;
    int cause;
  } writes[] = {{Call_fault::no_space, ENOSPC}, {Call_fault::io_error, EIO}};
  for (const auto& c : writes) {
    Fake_system disk;
    Failing_system failing(disk,
                           {{System_call::write_some, "out.dat", 1, c.fault}});
    auto file = output_named(failing, "out.dat");
    ASSERT_TRUE(file);
    Text_writer out(*file);
    out.stream() << "a line\n" << std::flush;
    EXPECT_TRUE(out.stream().bad());
    EXPECT_EQ(out.failure().error, c.cause);
  }
  std::unique_ptr<Input_file> missing;
  EXPECT_EQ(Input_file::open(system, "none.dat", missing).error, ENOENT);
  EXPECT_FALSE(missing);
}

// The copy of an output holds its bytes and has its permission bits,
// copied within the system or, where it cannot, through a buffer; the name
// it was made under is gone, and the output is as it was.
TEST_F(OsFileTest, AKeptCopyHoldsTheBytesAndTheBitsOfItsOutput) {
  // More than a block of the buffer's, so that each way takes several calls.
  const std::string list(100000, 'x');
  for (bool within : {true, false}) {
    Fake_system disk;
    disk.copies_within = within;
    disk.most_per_read = 40000;
    disk.files["out.dat"] = list;
    disk.set_permission_bits("out.dat", 0640);
    Failing_system counted(disk);
    auto file = output_named(counted, "out.dat");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->keep_copy("out.dat", "out.tmp", "out.bak").ok());
    EXPECT_EQ(disk.files["out.bak"], list) << within;
    EXPECT_EQ(disk.permission_bits("out.bak"), 0640u) << within;
    EXPECT_EQ(disk.files.count("out.tmp"), 0u) << within;
    EXPECT_EQ(disk.files["out.dat"], list) << within;
    const auto copies =
        std::make_pair(System_call::copy_some, std::string("out.tmp"));
    EXPECT_EQ(counted.calls[copies], within ? 4u : 1u) << within;
  }
}

}  // namespace
