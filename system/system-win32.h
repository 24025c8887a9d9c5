// What the Windows system's own tests reach of it, beyond System: the
// console's handler, which they call with the events that no console of
// theirs can send.
#ifndef SYSTEM_SYSTEM_WIN32_H_
#define SYSTEM_SYSTEM_WIN32_H_

#include <windows.h>

namespace windows_system {

// Installed while the ending signals are held: notes Ctrl+C and Ctrl+Break,
// which then end the program at the release, and leaves every other event
// (a window closed, a logoff, a shutdown) to the system.
BOOL WINAPI hold_interrupt(DWORD event);

}  // namespace windows_system

#endif  // SYSTEM_SYSTEM_WIN32_H_
