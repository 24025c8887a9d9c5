// What every System must do, written once as a table of cases, each of one
// call: the state before it, its arguments and the answer it must give. The
// same cases run on each system: the real one of the machine, in a scratch
// folder of its own, and the one in memory that the other tests stand on.
// a fixture that cannot show a case says why, and the case is skipped by
// name with that reason; none is left out in silence.
#ifndef SYSTEM_SYSTEM_CONTRACT_TEST_H_
#define SYSTEM_SYSTEM_CONTRACT_TEST_H_

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "system.h"

// What a case needs of its fixture beyond the files of a folder.
enum class Contract_need {
  folders,           // a folder among the files
  terminal,          // a terminal, and keys typed on it
  not_ready_input,   // a descriptor that is not ready, and made ready
  full_output,       // a descriptor that takes a little and then no more
  held_signals,      // whether the ending signals are held, seen from outside
  gone_reader,       // a pipe whose reader has gone
  interrupted_call,  // a read and a write that a signal interrupts
  own_pause,         // the system's own pause, which returns at once here
  permission_bits,   // a file's own bits of who may read and write it
};

inline constexpr int terminal_width = 100;

// A system under the contract, with the current folder it opens names in:
// empty at the start of each case, and the case's own.
class Contract_fixture {
 public:
  virtual ~Contract_fixture() = default;

  virtual System& system() = 0;

  // Why this fixture cannot give `need`; nullptr when it can.
  virtual const char* cannot_give(Contract_need need) = 0;

  virtual void write_file(const std::string& name,
                          const std::string& bytes) = 0;
  virtual bool has_file(const std::string& name) = 0;
  virtual std::string contents_of(const std::string& name) = 0;
  virtual void make_folder(const std::string& name) = 0;

  // A terminal's descriptor, in line mode with echo, a line of it
  // `terminal_width` columns, and keys typed on it.
  virtual int terminal() = 0;
  virtual void type(const std::string& keys) = 0;

  // A descriptor open for reading that has nothing to give yet and does not
  // wait for it; make_ready() gives it `bytes`.
  virtual int input_not_ready() = 0;
  virtual void make_ready(const std::string& bytes) = 0;

  // A descriptor open for writing that takes fewer bytes than a large
  // write gives it, then none, without waiting; make_room() lets it take
  // more.
  virtual int output_soon_full() = 0;
  virtual void make_room() = 0;

  // Whether the signals that end a program are held back now.
  virtual bool ending_signals_held() = 0;

  // A descriptor for writing into a pipe whose reader has gone.
  virtual int pipe_without_reader() = 0;

  // A descriptor open for reading whose next read a signal interrupts
  // before anything comes.
  virtual int input_interrupted() = 0;
  // The same for writing: a descriptor that waits for room, which a
  // signal interrupts before any comes.
  virtual int output_interrupted() = 0;
};

// A system under the contract: its name, which the cases' names carry, and
// how each case makes a fixture of its own on it.
struct Contract_system {
  const char* name;
  std::unique_ptr<Contract_fixture> (*make_fixture)();
  // How the system's own text files end a line: LF on POSIX (and in
  // memory), CR LF on Windows.
  const char* line_end;
  // The calls that the system does not have, each answering ENOSYS for
  // any descriptor (Windows' waits, copies and terminal modes); the list
  // ends with nullptr, and none is nullptr alone.
  const char* const* calls_not_here = nullptr;
};

inline void PrintTo(const Contract_system& system, std::ostream* out) {
  *out << system.name;
}

// The cases, run on each system that INSTANTIATE_TEST_SUITE_P names.
class SystemContract : public testing::TestWithParam<Contract_system> {
 protected:
  void SetUp() override { fixture_ = GetParam().make_fixture(); }
  void TearDown() override { fixture_.reset(); }

  Contract_fixture& fixture() { return *fixture_; }
  System& system() { return fixture_->system(); }
  // What a call answers by the runtime's number where the system has it:
  // `error`; ENOSYS where the system does not have it.
  int error_where_had(const char* call, int error) const;

 private:
  std::unique_ptr<Contract_fixture> fixture_;
};

#endif  // SYSTEM_SYSTEM_CONTRACT_TEST_H_
