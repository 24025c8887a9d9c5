// Text made in a buffer of its own, never more than it holds: words that can
// still be made when memory has run out, and that a signal's handler may
// write as they stand. What does not fit is left off; the text always ends
// with a NUL.
#ifndef FRAME_BOUNDED_TEXT_H_
#define FRAME_BOUNDED_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstring>

template <std::size_t Size>
class Bounded_text {
 public:
  // Nothing for no words.
  void add(const char* words) {
    if (words) add(words, std::strlen(words));
  }
  // The first `length` bytes of `words`.
  void add(const char* words, std::size_t length) {
    length = std::min(length, Size - 1 - size_);
    std::memcpy(text_ + size_, words, length);
    size_ += length;
    text_[size_] = '\0';
  }

  const char* text() const { return text_; }
  std::size_t size() const { return size_; }

 private:
  char text_[Size] = {};
  std::size_t size_ = 0;
};

#endif  // FRAME_BOUNDED_TEXT_H_
