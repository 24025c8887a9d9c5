// Runs both programs as whole processes on generated lists of students, with
// prepared answers piped in through a pipe, and prints per program and list
// size the time per student, the write calls per student beside their floor,
// and the peak memory of the program. Also times a list whose first line is
// very long, the peak memory of a very long class code; with FLOOR naming
// the floor program, each program's time beside the floor's; with UNKEPT
// naming the build that keeps nothing beside its output, each program's
// time beside it; and, with strace, each run without its sync.
//
//   [FLOOR=floor] [UNKEPT=unkept] process_bench PLACEMENT CLUBROLL
//   [STUDENTS...]
//
// The peak memory is the child's maximum resident set as getrusage reports
// it; this process stays small, so that the figure is the program's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Measure {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// The record line of student number i: 28 columns, distinct for each i.
std::string student_line(long i) {
  std::string id = std::to_string(i % 10000);
  id.insert(0, 4 - id.size(), '0');
  std::string name = "Student " + std::to_string(i);
  name.resize(20, ' ');
  return id + name + (i % 2 ? 'M' : 'F') + "10A";
}

// Writes `count` pieces made by `piece` to `path`, through a small buffer.
template <typename Piece>
void write_file(const std::string& path, long count, Piece piece) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < count; ++i) out << piece(i);
  if (!out.flush()) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(2);
  }
}

// Feeds the file `input` into the pipe `fd` and closes it.
void feed(const std::string& input, int fd) {
  std::ifstream in(input, std::ios::binary);
  std::vector<char> block(64 * 1024);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
         in.gcount() > 0) {
    const char* at = block.data();
    for (auto left = static_cast<std::size_t>(in.gcount()); left > 0;) {
      ssize_t put = write(fd, at, left);
      if (put <= 0) {  // the program stopped reading
        close(fd);
        return;
      }
      at += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  close(fd);
}

// Runs `argv` in `dir` with the file `input` piped into its standard input
// and its standard output thrown away; measures its wall time and peak
// memory.
Measure run(const std::vector<std::string>& argv, const std::string& dir,
            const std::string& input) {
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int answers[2];
  if (pipe(answers) != 0) return {};
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int out = open("/dev/null", O_WRONLY);
    if (out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(answers[0], 0);
    dup2(out, 1);
    dup2(out, 2);
    close(answers[0]);
    close(answers[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(answers[0]);
  Measure m;
  if (child < 0) {
    close(answers[1]);
    return m;
  }
  feed(input, answers[1]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) return m;
  m.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  m.peak_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

Measure fastest_of_three(const std::vector<std::string>& argv,
                         const std::string& dir, const std::string& input) {
  Measure best = run(argv, dir, input);
  for (int again = 0; again < 2; ++again) {
    Measure next = run(argv, dir, input);
    if (next.status != 0 || next.seconds < best.seconds) best = next;
  }
  return best;
}

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// Counts the write calls of one run with `strace -c`; -1 without strace.
long count_writes(const std::string& program, const std::string& dir,
                  const std::string& input) {
  const std::string log = dir + "/strace.log";
  Measure m = run({"strace", "-c", "-e", "trace=write", "-o", log, program},
                  dir, input);
  std::ifstream summary(log);
  std::string line;
  while (m.status == 0 && std::getline(summary, line)) {
    // "% time  seconds  usecs/call  calls  [errors]  syscall"
    if (line.size() > 6 && line.compare(line.size() - 6, 6, " write") == 0) {
      std::vector<std::string> words;
      for (std::size_t at = 0; at < line.size();) {
        std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        at = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, at - start));
      }
      if (words.size() >= 5) return std::stol(words[3]);
    }
  }
  return -1;
}

void print_row(const char* program, long students, const Measure& m,
               long writes, double floor) {
  std::printf("%-10s %9ld %12.3f ", program, students,
              m.seconds * 1e6 / static_cast<double>(students));
  if (writes >= 0) {
    std::printf("%14.4f ",
                static_cast<double>(writes) / static_cast<double>(students));
  } else {
    std::printf("%14s ", "no strace");
  }
  std::printf("%9.4f %10ld\n", floor, m.peak_kib);
}

bool check(const Measure& m, const char* what) {
  if (m.status == 0) return true;
  std::fprintf(stderr, "%s ended with status %d\n", what, m.status);
  return false;
}

}  // namespace

// The headings of a table of runs with and without one piece of their work.
struct Table_heads {
  const char* name;
  const char* with;
  const char* without;
};

// Each program on each size under strace, as it is (`traced`, the options
// that choose the calls strace stops at) and with `taken_out` added, which
// answers those calls so that the piece of work is not made; the quickest of
// three runs each, as the disk is noisy. Prints the table; false when a run
// failed.
template <typename Traced>
bool with_and_without(const Table_heads& heads, const std::string& placement,
                      const std::string& clubroll, const std::string& dir,
                      const std::vector<long>& sizes, Traced traced,
                      const std::vector<std::string>& taken_out) {
  bool ok = true;
  std::printf("\n%-10s %9s %12s %12s\n", heads.name, "students", heads.with,
              heads.without);
  for (long n : sizes) {
    write_file(dir + "/class.dat", n,
               [](long i) { return student_line(i) + "\r\n"; });
    write_file(dir + "/placement.in", n, [](long) { return "11B\n"; });
    for (const std::string& program : {placement, clubroll}) {
      const bool placing = program == placement;
      const std::string input = dir + (placing ? "/placement.in" : "/n.in");
      if (!placing) write_file(input, n, [](long) { return "y\nm\n1\n"; });
      std::vector<std::string> as_it_is = {"strace", "-f", "--seccomp-bpf",
                                           "-qq",    "-o", "/dev/null"};
      for (const std::string& option : traced(program)) {
        as_it_is.push_back(option);
      }
      std::vector<std::string> without = as_it_is;
      without.insert(without.end(), taken_out.begin(), taken_out.end());
      as_it_is.push_back(program);
      without.push_back(program);
      const Measure made = fastest_of_three(as_it_is, dir, input);
      const Measure not_made = fastest_of_three(without, dir, input);
      ok &= check(made, heads.with) && check(not_made, heads.without);
      std::printf("%-10s %9ld %12.3f %12.3f\n",
                  placing ? "placement" : "clubroll", n, made.seconds * 1e3,
                  not_made.seconds * 1e3);
    }
  }
  return ok;
}

// Each program on each size beside `other`, which is run with the
// program's name as its argument: the two take turns, 11 runs each on the
// same files, so that whatever else the machine does meets both alike.
// Prints the quickest of each, `other`'s first, and their ratio, the table
// named `name` and its columns `other_ms` and `program_ms`; false when a
// run failed.
bool beside(const char* other, const char* name, const char* other_ms,
            const char* program_ms, const std::string& placement,
            const std::string& clubroll, const std::string& dir,
            const std::vector<long>& sizes) {
  bool ok = true;
  std::printf("\n%-10s %9s %12s %12s %8s\n", name, "students", other_ms,
              program_ms, "ratio");
  for (long n : sizes) {
    write_file(dir + "/class.dat", n,
               [](long i) { return student_line(i) + "\r\n"; });
    write_file(dir + "/placement.in", n, [](long) { return "11B\n"; });
    write_file(dir + "/uclass.dat", n,
               [](long i) { return student_line(i) + "\r\n"; });
    write_file(dir + "/clubroll.in", n,
               [](long i) { return i % 2 ? "y\nmember\n01-01-01\n" : "n\n"; });
    for (const std::string& program : {placement, clubroll}) {
      const bool placing = program == placement;
      const char* which = placing ? "placement" : "clubroll";
      const std::string input =
          dir + (placing ? "/placement.in" : "/clubroll.in");
      Measure best_other;
      Measure best_program;
      for (int round = 0; round < 11; ++round) {
        Measure below = run({other, which}, dir, input);
        Measure above = run({program}, dir, input);
        ok &= check(below, name) && check(above, which);
        if (round == 0 || below.seconds < best_other.seconds) {
          best_other = below;
        }
        if (round == 0 || above.seconds < best_program.seconds) {
          best_program = above;
        }
      }
      std::printf("%-10s %9ld %12.3f %12.3f %8.3f\n", which, n,
                  best_other.seconds * 1e3, best_program.seconds * 1e3,
                  best_program.seconds / best_other.seconds);
    }
  }
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PLACEMENT CLUBROLL [STUDENTS...]\n",
                 argv[0]);
    return 2;
  }
  const std::string placement = std::filesystem::absolute(argv[1]);
  const std::string clubroll = std::filesystem::absolute(argv[2]);
  std::vector<long> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early is reported
  char dir_template[] = "/tmp/bench-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const bool strace = have_strace();
  bool ok = true;

  std::printf("%-10s %9s %12s %14s %9s %10s\n", "program", "students",
              "us/student", "writes/student", "floor", "peak KiB");
  for (long n : sizes) {
    const double students = static_cast<double>(n);
    write_file(dir + "/class.dat", n,
               [](long i) { return student_line(i) + "\r\n"; });
    write_file(dir + "/placement.in", n, [](long) { return "11B\n"; });
    // Every second student is enrolled.
    write_file(dir + "/clubroll.in", n,
               [](long i) { return i % 2 ? "y\nmember\n01-01-01\n" : "n\n"; });

    // placement: count line, echo line, prompt and record line for each
    // student; the pause's prompt and its line end once.
    Measure m = run({placement}, dir, dir + "/placement.in");
    ok &= check(m, "placement");
    long writes =
        strace ? count_writes(placement, dir, dir + "/placement.in") : -1;
    print_row("placement", n, m, writes, 4 + 2 / students);

    // clubroll on the list placement wrote: echo line and question for a
    // student skipped, and four more for a member (position and date
    // prompts, separator, member line); the count and the pause once.
    m = run({clubroll}, dir, dir + "/clubroll.in");
    ok &= check(m, "clubroll");
    writes = strace ? count_writes(clubroll, dir, dir + "/clubroll.in") : -1;
    const double members = static_cast<double>(n / 2);
    print_row("clubroll", n, m, writes,
              (2 * (students - members) + 6 * members + 3) / students);
  }

  // Each program beside its floor (FLOOR names it): a plain program that
  // makes the same reads and writes, and the syncs and copy of the
  // programs.
  if (const char* floor = std::getenv("FLOOR")) {
    ok &= beside(floor, "floor", "ms floor", "ms program", placement, clubroll,
                 dir, sizes);
  }

  // Each run again without its sync: what putting the output on stable
  // storage costs. strace stops the program at its syncs alone and, for the
  // runs without, answers each as done without making it; both runs are
  // under it, so that it costs them alike.
  if (strace) {
    ok &= with_and_without(
        {"sync", "ms synced", "ms without"}, placement, clubroll, dir, sizes,
        [](const std::string&) {
          return std::vector<std::string>{"-e", "trace=fsync"};
        },
        {"-e", "inject=fsync:retval=0"});
  }

  // Each program beside itself with nothing kept (UNKEPT names that
  // build): what the copy of the output found and the mark cost. Every
  // run finds the output of the one before, so that each run with them
  // copies a whole list.
  if (const char* unkept = std::getenv("UNKEPT")) {
    ok &= beside(unkept, "kept", "ms without", "ms kept", placement, clubroll,
                 dir, sizes);
  }

  // A class code of 40 MiB, answered once: it is moved into the record, never
  // copied, so the peak stays below three times its length.
  {
    write_file(dir + "/class.dat", 2,
               [](long i) { return student_line(i) + "\r\n"; });
    const std::string code(40L << 20, 'x');
    write_file(dir + "/placement.in", 1,
               [&](long) { return code + "\n11C\n"; });
    Measure m = run({placement}, dir, dir + "/placement.in");
    ok &= check(m, "placement with a long class code");
    std::printf("\n%-10s %9s %12s %10s\n", "class code", "MiB", "ms",
                "peak KiB");
    std::printf("%-10s %9d %12.3f %10ld\n", "placement", 40, m.seconds * 1e3,
                m.peak_kib);
  }

  // A first line of 0, 5 and 50 MB more: the time grows with the length of
  // the line, the memory does not.
  std::printf("\n%-10s %9s %12s %10s\n", "long line", "MB", "ms", "peak KiB");
  for (long mb : {0L, 5L, 50L}) {
    {
      std::ofstream list(dir + "/class.dat", std::ios::binary);
      list << student_line(0);
      const std::string chunk(1 << 20, 'x');
      for (long i = 0; i < mb; ++i) list << chunk;
      list << "\r\n" << student_line(1) << "\r\n";
    }
    write_file(dir + "/placement.in", 2, [](long) { return "11B\n"; });
    // The quickest of three runs, as a process start is noisy at this size.
    Measure m = run({placement}, dir, dir + "/placement.in");
    for (int again = 0; again < 2; ++again) {
      Measure next = run({placement}, dir, dir + "/placement.in");
      if (next.seconds < m.seconds) m = next;
    }
    ok &= check(m, "placement");
    std::printf("%-10s %9ld %12.3f %10ld\n", "placement", mb, m.seconds * 1e3,
                m.peak_kib);
  }

  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
