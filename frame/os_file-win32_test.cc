// The lock of a file this run writes, on the real Windows system: a second
// writer fails at once, and the locked byte lies far beyond the data, so
// that the data's bytes stay free: only another run's lock keeps a run out.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "os_file.h"
#include "sample_students.h"

namespace {

std::string scratch_name() {
  char dir[MAX_PATH];
  DWORD length = ::GetTempPathA(MAX_PATH, dir);
  return std::string(dir, length) + "lock-" +
         std::to_string(::GetCurrentProcessId()) + ".dat";
}

TEST(WindowsLock, ASecondWriterFailsAtOnceAndReadersGoOn) {
  const std::string name = scratch_name();
  const std::string data = sample_students::placed_ann + "\r\n";
  {
    std::unique_ptr<Output_file> first;
    ASSERT_TRUE(
        Output_file::open(this_system(), this_system(), name.c_str(), first)
            .ok());
    ASSERT_TRUE(first->lock_and_empty().ok());
    ASSERT_TRUE(first->write_all(data.data(), data.size()).ok());

    std::unique_ptr<Output_file> second;
    ASSERT_TRUE(
        Output_file::open(this_system(), this_system(), name.c_str(), second)
            .ok());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second->lock_and_empty().ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(1));

    std::unique_ptr<Input_file> reader;
    ASSERT_TRUE(Input_file::open(this_system(), name.c_str(), reader).ok());
    char read_back[64] = {};
    EXPECT_EQ(reader->read_some(read_back, sizeof read_back).moved,
              data.size());
    EXPECT_EQ(std::string(read_back, data.size()), data);
    // The data's bytes stay free: another handle may lock them.
    HANDLE other =
        reinterpret_cast<HANDLE>(::_get_osfhandle(reader->descriptor()));
    OVERLAPPED data_bytes{};
    EXPECT_TRUE(
        ::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                     0, static_cast<DWORD>(data.size()), 0, &data_bytes));
    ::UnlockFileEx(other, 0, static_cast<DWORD>(data.size()), 0, &data_bytes);
  }
  std::remove(name.c_str());
}

}  // namespace
