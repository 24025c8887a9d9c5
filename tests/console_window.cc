// What the double-click tests need of Windows itself, run beside a program
// that was started in a console window of its own:
//   console_window screen PROGRAM  prints the text of the window that
//                                  PROGRAM (its .exe name) runs in, a line
//                                  each, with no spaces at their ends, up to
//                                  the last line that holds any
//   console_window close PROGRAM   closes that window, as its close button
//                                  does
//   console_window pages PROGRAM   prints the output and input code pages
//                                  of that window, as "OUTPUT INPUT"
//   console_window hold FILE       opens FILE and shares it with no other
//                                  program, as an editor may; says "held"
//                                  and keeps it until standard input ends
// Status 0 when done; 2 when no such program runs or no such file can be
// held; 3 when its window cannot be reached.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring widened(const char* text) {
  std::wstring wide;
  for (; *text != '\0'; ++text) {
    wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  }
  return wide;
}

// The first process whose program is named `name`; 0 for none.
DWORD process_named(const std::wstring& name) {
  HANDLE all = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(all, &entry); more && found == 0;
       more = ::Process32NextW(all, &entry)) {
    if (::_wcsicmp(entry.szExeFile, name.c_str()) == 0) {
      found = entry.th32ProcessID;
    }
  }
  ::CloseHandle(all);
  return found;
}

void write_out(HANDLE out, const std::string& bytes) {
  DWORD put = 0;
  ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put,
              nullptr);
}

std::string utf8_of(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                         static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        &bytes[0], size, nullptr, nullptr);
  return bytes;
}

// Leaves the console of its own, if any, for that of `process`.
bool attached_to(DWORD process) {
  ::FreeConsole();
  return ::AttachConsole(process) != 0;
}

int show_screen(DWORD process) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!attached_to(process)) return 3;
  HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == INVALID_HANDLE_VALUE ||
      !::GetConsoleScreenBufferInfo(screen, &info)) {
    return 3;
  }
  std::vector<std::wstring> lines;
  std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(screen, row.data(),
                                  static_cast<DWORD>(row.size()), {0, y}, &got);
    std::wstring line(row.data(), got);
    line.erase(line.find_last_not_of(L' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::wstring& line : lines) text += utf8_of(line) + "\n";
  write_out(out, text);
  return 0;
}

int show_pages(DWORD process) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!attached_to(process)) return 3;
  write_out(out, std::to_string(::GetConsoleOutputCP()) + " " +
                     std::to_string(::GetConsoleCP()) + "\n");
  return 0;
}

int close_window(DWORD process) {
  if (!attached_to(process)) return 3;
  HWND window = ::GetConsoleWindow();
  if (window == nullptr) return 3;
  return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 3;
}

int hold(const char* name) {
  HANDLE held = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 2;
  write_out(::GetStdHandle(STD_OUTPUT_HANDLE), "held\n");
  char byte = 0;
  DWORD got = 0;
  while (
      ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) &&
      got > 0) {
  }
  ::CloseHandle(held);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  const std::string what = argv[1];
  if (what == "hold") return hold(argv[2]);
  const DWORD process = process_named(widened(argv[2]));
  if (process == 0) return 2;
  if (what == "screen") return show_screen(process);
  if (what == "close") return close_window(process);
  if (what == "pages") return show_pages(process);
  return 2;
}
