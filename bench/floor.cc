// The floor under the programs' time: a plain program, with no streams and
// no checks beyond the calls' own, that makes the same system calls as
// placement or clubroll on a piped run. It reads the list and the answers
// in blocks of 64 KiB, makes one write for each line and prompt with the
// same bytes, and keeps the output as the programs do: before it is
// emptied, its copy (read back in blocks into a new file, synced, renamed
// over the copy, the folder synced) and its mark (a few bytes made the same
// way); at the end one sync of the output, its close, and the mark removed,
// the folder synced.
//
//   floor placement|clubroll    (in the folder of the data files)
//
// Its answers are taken as the benchmark gives them: one line per question,
// LF ended; a list's lines end in CR LF.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int block = 64 * 1024;

void sync_folder() {
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
  ::fsync(folder);
  ::close(folder);
}

// The file `to`, synced, given the name `kept` in one step.
void give_name(int to, const char* made, const char* kept) {
  ::fsync(to);
  ::close(to);
  ::rename(made, kept);
  sync_folder();
}

// The output's bytes, read back, as the copy `kept` made under `made`, then
// the mark `mark` made the same way.
void keep_before_emptying(const char* name, const char* made, const char* kept,
                          const char* mark) {
  const int from = ::open(name, O_RDONLY);
  if (from >= 0) {
    ::unlink(made);
    const int to = ::open(made, O_WRONLY | O_CREAT | O_EXCL, 0666);
    static char data[block];
    for (ssize_t got; (got = ::read(from, data, sizeof data)) > 0;) {
      if (::write(to, data, static_cast<size_t>(got)) != got) break;
    }
    give_name(to, made, kept);
    ::close(from);
  }
  static const char words[] =
      "a list is part-written: its run has not ended whole.\r\n"
      "copy none\r\n";
  const int to = ::open(made, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (::write(to, words, sizeof words - 1) < 0) return;
  give_name(to, made, mark);
}

// The output whole: synced, closed, and its mark gone.
void end_whole(int output, const char* mark) {
  ::fsync(output);
  ::close(output);
  ::unlink(mark);
  sync_folder();
}

// An input read in blocks, a line at a time, its CRs dropped.
struct Input {
  explicit Input(int descriptor) : fd(descriptor) {}

  int fd;
  char data[block];
  int start = 0;
  int end = 0;

  // The next line into `line` (room for `room` bytes), without its line
  // end; its length, or -1 at the end of the input.
  int next_line(char* line, int room) {
    int length = 0;
    bool any = false;
    for (;;) {
      if (start == end) {
        end = static_cast<int>(::read(fd, data, block));
        start = 0;
        if (end <= 0) {
          end = 0;
          return any ? length : -1;
        }
      }
      any = true;
      char c = data[start++];
      if (c == '\n') return length;
      if (c != '\r' && length < room) line[length++] = c;
    }
  }
};

void put(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t put = ::write(fd, text, static_cast<size_t>(length));
    if (put <= 0) return;
    text += put;
    length -= static_cast<int>(put);
  }
}

void put(int fd, const char* text) {
  put(fd, text, static_cast<int>(std::strlen(text)));
}

// A field left-justified in `width` columns, at `at`; where the line goes on.
int field(char* at, const char* value, int length, int width) {
  std::memcpy(at, value, static_cast<size_t>(length));
  for (int i = length; i < width; ++i) at[i] = ' ';
  return length > width ? length : width;
}

// The echo line of a record line of at least 28 columns.
int echo(char* out, const char* record) {
  return std::snprintf(out, 128, "Id :%.4s Name:%.20s sex: %c class: %.3s\r\n",
                       record, record + 4, record[24], record + 25);
}

void pause_at_the_end(Input& answers) {
  put(1, "Press any key to continue . . . ");
  char key[1];
  if (answers.start < answers.end || ::read(0, key, 1) >= 0) put(1, "\r\n");
}

int placement() {
  Input list(::open("class.dat", O_RDONLY));
  keep_before_emptying("uclass.dat", "uclass.tmp", "uclass.bak", "uclass.wip");
  int output = ::open("uclass.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  Input answers(0);
  char record[256];
  char answer[256];
  char line[512];
  for (long count = 1; list.next_line(record, sizeof record) >= 28; ++count) {
    put(1, line,
        std::snprintf(line, sizeof line, "Update class for student %ld\r\n",
                      count));
    put(1, line, echo(line, record));
    put(1, "Enter class given to student (3char) ");
    int length = answers.next_line(answer, sizeof answer);
    int at = field(line, record, 25, 25);
    at += field(line + at, answer, length < 0 ? 0 : length, 3);
    line[at++] = '\r';
    line[at++] = '\n';
    put(output, line, at);
  }
  end_whole(output, "uclass.wip");
  ::close(list.fd);
  pause_at_the_end(answers);
  return 0;
}

int clubroll() {
  Input list(::open("uclass.dat", O_RDONLY));
  keep_before_emptying("library.dat", "library.tmp", "library.bak",
                       "library.wip");
  int output = ::open("library.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  Input answers(0);
  char record[256];
  char answer[256];
  char position[256];
  char line[512];
  long count = 0;
  while (list.next_line(record, sizeof record) >= 28) {
    put(1, line, echo(line, record));
    put(1, "Is this member(Y/N)  ");
    if (answers.next_line(answer, sizeof answer) < 1 ||
        (answer[0] != 'y' && answer[0] != 'Y')) {
      continue;
    }
    put(1, "enter position (member,chairman,secretary ");
    int position_length = answers.next_line(position, sizeof position);
    for (int i = 0; i < position_length; ++i) {
      if (position[i] >= 'a' && position[i] <= 'z') position[i] -= 'a' - 'A';
    }
    put(1, "enter date join dd-mm-yy ");
    int date_length = answers.next_line(answer, sizeof answer);
    put(1, "-------------\r\n");
    int at = field(line, record, 28, 28);
    at += field(line + at, position, position_length, 10);
    at += field(line + at, answer, date_length, 8);
    line[at++] = '\r';
    line[at++] = '\n';
    put(output, line, at);
    ++count;
  }
  end_whole(output, "library.wip");
  ::close(list.fd);
  put(1, line,
      std::snprintf(line, sizeof line,
                    "\r\n     %ld created in library.dat \r\n\r\n", count));
  pause_at_the_end(answers);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "placement") == 0) return placement();
  if (argc == 2 && std::strcmp(argv[1], "clubroll") == 0) return clubroll();
  std::fprintf(stderr, "usage: %s placement|clubroll\n", argv[0]);
  return 2;
}
