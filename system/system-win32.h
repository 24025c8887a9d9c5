// What the Windows system's own tests reach of it, beyond System: the
// console's handler, which they call with the events that no console of
// theirs can send.
#ifndef SYSTEM_SYSTEM_WIN32_H_
#define SYSTEM_SYSTEM_WIN32_H_

#include <windows.h>

#include <string>
#include <vector>

namespace windows_system {

// Installed while the ending signals are held: notes Ctrl+C and Ctrl+Break,
// which then end the program at the release, and leaves every other event
// (a window closed, a logoff, a shutdown) to the system.
BOOL WINAPI hold_interrupt(DWORD event);

// Says the words that an event ending the program says first, then leaves
// the event to the next handler: installed while there are words.
BOOL WINAPI say_then_end(DWORD event);

// A path that no search completes: from a drive's root (C:\...) or a
// share's (\\server\...).
bool is_full_path(const std::wstring& path);

// The command interpreters that may pause, in the order they are tried:
// COMSPEC, the machine owner's setting, only when it is a full path; then
// cmd.exe of the system's own folder, unless that cannot be known (empty).
// Never one found by a search, which would look in the working folder
// first, nor one at the working drive's root. None: the program pauses its
// own way.
std::vector<std::wstring> pause_interpreters(const std::wstring& comspec,
                                             const std::wstring& system_folder);

// The command line that `interpreter` is started with to pause.
std::wstring pause_command_line(const std::wstring& interpreter);

}  // namespace windows_system

#endif  // SYSTEM_SYSTEM_WIN32_H_
