#include "pause.h"

namespace {

using Terminal_modes = Terminal::Terminal_modes;

// How long the rest of a key's sequence may take to arrive.
constexpr int sequence_gap_milliseconds = 100;

bool enter_ends_lines(const Terminal_modes& modes) {
  return modes.line_mode && modes.cr_read_as_lf && !modes.cr_dropped &&
         !modes.lf_read_as_cr;
}

// The caller's modes with Enter ending a line: line mode, and CR read as a
// line end, neither dropped nor left as it is. Nothing else is changed: a
// terminal without echo stays so.
Terminal_modes with_enter_ending_lines(Terminal_modes modes) {
  modes.line_mode = true;
  modes.cr_read_as_lf = true;
  modes.cr_dropped = false;
  modes.lf_read_as_cr = false;
  return modes;
}

// Single keys, not echoed: a read ends at the first byte.
Terminal_modes single_keys(Terminal_modes modes) {
  modes.line_mode = false;
  modes.echo = false;
  modes.fewest_bytes = 1;
  modes.wait_tenths = 0;
  return modes;
}

// Throws away the rest of the key's sequence, which may come in pieces, and
// whatever else was typed ahead or pasted.
void discard_typed_ahead(Terminal& terminal, int fd) {
  char rest[256];
  for (;;) {
    Status got =
        terminal.read_within(fd, rest, sizeof rest, sequence_gap_milliseconds);
    if (!got.ok() || got.moved == 0) break;
  }
  terminal.discard_typed_ahead(fd);
}

// Reads one key from a terminal in single keys. False when the terminal
// could not be switched, and the key is to be read as it stands.
bool read_single_key(Terminal& terminal, Standard_input& input) {
  const int fd = input.descriptor();
  Terminal_modes callers;
  if (!terminal.terminal_modes(fd, callers).ok() ||
      !terminal.keep_terminal_modes(fd).ok()) {
    return false;
  }
  if (!terminal.set_terminal_modes(fd, single_keys(callers)).ok()) {
    terminal.put_back_terminal_modes();
    return false;
  }
  // The input's own read is made again after a signal (a stop, say), and
  // waits for a terminal that someone made non-blocking.
  char key;
  Status got = input.read_some(&key, 1);
  if (got.ok() && got.moved == 1) discard_typed_ahead(terminal, fd);
  terminal.put_back_terminal_modes();
  return true;
}

void wait_for_key(Terminal& terminal, Standard_input& input, std::istream& in) {
  // The text buffer tells its end as -1 here even while the stream is
  // still good (a byte 26 after the last answer): no key can come then.
  std::streamsize buffered = in.rdbuf()->in_avail();
  if (!in.good() || buffered < 0) return;  // the input has ended
  const int fd = input.descriptor();
  if (!terminal.is_terminal(fd)) {
    in.get();  // one byte of a file or pipe
  } else if (buffered > 0) {
    in.get();  // a key typed ahead; the rest of the line goes with it
    terminal.discard_typed_ahead(fd);
  } else if (!read_single_key(terminal, input)) {
    in.get();
  }
}

}  // namespace

Line_mode::Line_mode(Terminal& terminal, int input) : terminal_(terminal) {
  Terminal_modes callers;
  if (!terminal_.terminal_modes(input, callers).ok() ||
      enter_ends_lines(callers) || !terminal_.keep_terminal_modes(input).ok()) {
    return;  // no terminal, or one where Enter already ends a line
  }
  held_ = true;
  if (!terminal_.set_terminal_modes(input, with_enter_ending_lines(callers))
           .ok()) {
    release();
  }
}

void Line_mode::release() {
  if (!held_) return;
  held_ = false;
  terminal_.put_back_terminal_modes();
}

void pause_console(Terminal& terminal, Process& process, Standard_input& input,
                   std::istream& in, std::ostream& out) {
  out.flush();
  if (process.paused_own_way()) return;
  out << "Press any key to continue . . . " << std::flush;
  wait_for_key(terminal, input, in);
  out << std::endl;
}
