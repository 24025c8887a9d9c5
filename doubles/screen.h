// What tests look for in what a run showed.
#ifndef DOUBLES_SCREEN_H_
#define DOUBLES_SCREEN_H_

#include <string>

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The frame's own pause, prompt and line end.
inline constexpr char pause_line[] = "Press any key to continue . . . \r\n";

// True when the run ended at the pause: the frame's own, or the one that
// the system in memory shows for its own way of pausing.
inline bool ended_at_the_pause(const std::string& console) {
  return ends_with(console, pause_line) || ends_with(console, "(pause)");
}

#endif  // DOUBLES_SCREEN_H_
