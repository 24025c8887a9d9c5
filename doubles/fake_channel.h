// Scripted byte endpoints for tests: a source that hands out its bytes in
// chosen pieces and can then fail, and a sink that records each write and can
// be made to fail from a given write on.
#ifndef DOUBLES_FAKE_CHANNEL_H_
#define DOUBLES_FAKE_CHANNEL_H_

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "byte_channel.h"

class Fake_source : public Byte_source {
 public:
  // Each piece is handed out by reads of its own; after the last one the
  // source reports the end, or a failure when `fail_at_end` is set.
  explicit Fake_source(std::vector<std::string> pieces,
                       bool fail_at_end = false)
      : pieces_(pieces.begin(), pieces.end()), fail_at_end_(fail_at_end) {}

  Status read_some(char* buffer, std::size_t size) override {
    ++reads;
    if (pieces_.empty()) {
      return fail_at_end_ ? Status::failed(EIO) : Status::done(0);
    }
    std::string& piece = pieces_.front();
    std::size_t n = std::min(size, piece.size());
    std::copy_n(piece.data(), n, buffer);
    piece.erase(0, n);
    if (piece.empty()) pieces_.pop_front();
    return Status::done(n);
  }

  int reads = 0;

 private:
  std::deque<std::string> pieces_;
  bool fail_at_end_;
};

class Fake_sink : public Byte_sink {
 public:
  // Writes from number `failing_write` on (counted from 0) fail.
  explicit Fake_sink(std::size_t failing_write = static_cast<std::size_t>(-1))
      : failing_write_(failing_write) {}

  // A failing write tells a full disk.
  Status write_all(const char* data, std::size_t size) override {
    if (writes.size() >= failing_write_) return Status::failed(ENOSPC);
    writes.emplace_back(data, size);
    return Status::done(size);
  }

  std::string all() const {
    std::string joined;
    for (const std::string& w : writes) joined += w;
    return joined;
  }

  std::vector<std::string> writes;

 private:
  std::size_t failing_write_;
};

#endif  // DOUBLES_FAKE_CHANNEL_H_
