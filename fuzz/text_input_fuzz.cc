// The text input layer: whatever the bytes and however the system hands them
// out, a line never holds a CR, nothing behind a byte 26 is read, and the
// lines are exactly the data with its CRs and its leading UTF-8 byte order
// mark dropped.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <istream>
#include <string>
#include <vector>

#include "fake_channel.h"
#include "fuzz_check.h"
#include "text_input.h"

namespace {

// The data as the program must see it: without a UTF-8 byte order mark at
// its start, up to the first byte 26, no CR.
std::string visible(std::string data) {
  if (data.rfind("\xef\xbb\xbf", 0) == 0) data.erase(0, 3);
  data.erase(std::min(data.find('\x1a'), data.size()));
  data.erase(std::remove(data.begin(), data.end(), '\r'), data.end());
  return data;
}

// Splits `data` into the pieces that successive reads hand out.
std::vector<std::string> pieces(FuzzedDataProvider& fuzz,
                                const std::string& data) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < data.size();) {
    std::size_t n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
    out.push_back(data.substr(at, n));
    at += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(bytes, size);
  const std::size_t block = fuzz.ConsumeIntegralInRange<std::size_t>(1, 32);
  const std::size_t keep = fuzz.ConsumeIntegralInRange<std::size_t>(0, 40);
  const bool fails = fuzz.ConsumeBool();
  const std::string data = fuzz.ConsumeRandomLengthString();
  const std::vector<std::string> reads = pieces(fuzz, data);
  const std::string expected = visible(data);

  // Whole lines: joined again with their line feeds they give the data.
  Fake_source source(reads, fails);
  Text_input_buf buffer(source, block);
  std::istream in(&buffer);
  std::string joined;
  for (std::string line; std::getline(in, line);) {
    FUZZ_CHECK(line.find('\r') == std::string::npos);
    FUZZ_CHECK(line.find('\x1a') == std::string::npos);
    joined += line + '\n';
  }
  // A read error is reported only when the source failed before a byte 26;
  // a last line that it cuts short is not read.
  const bool failed = fails && data.find('\x1a') == std::string::npos;
  FUZZ_CHECK(in.bad() == failed);
  if (failed) {
    FUZZ_CHECK(joined == expected.substr(0, expected.rfind('\n') + 1));
  } else if (!expected.empty() && expected.back() != '\n') {
    FUZZ_CHECK(joined == expected + '\n');
  } else {
    FUZZ_CHECK(joined == expected);
  }

  // Line starts: each is the start of the corresponding whole line.
  Fake_source again(reads, fails);
  Text_input_buf buffer_again(again, block);
  std::istream in_again(&buffer_again);
  std::size_t at = 0;
  for (std::string start; read_line_start(in_again, start, keep);) {
    std::size_t end = std::min(joined.find('\n', at), joined.size());
    FUZZ_CHECK(start == joined.substr(at, std::min(keep, end - at)));
    at = end + 1;
  }
  FUZZ_CHECK(at >= joined.size());
  FUZZ_CHECK(in_again.bad() == failed);
  return 0;
}
