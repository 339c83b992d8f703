#pragma once

namespace konverter {

// A call like GetConsoleProcessList: puts up to `size` ids of the processes attached to this
// process's console in `ids`, and returns how many there are (0 when it failed).
using ConsoleProcesses = unsigned long (*)(unsigned long* ids, unsigned long size);

unsigned long getConsoleProcessList(unsigned long* ids, unsigned long size);

// Whether this process is the only one attached to its console: the console was made for it (the
// Start menu, Explorer), not shared with the shell that started it.
bool consoleIsOwn(ConsoleProcesses processes = getConsoleProcessList);

// A call like WriteConsoleW: writes up to `n` of the UTF-16 units at `text` to the console `fd`,
// sets `written` to how many it wrote, and returns false when it failed.
using ConsoleWrite = bool (*)(int fd, const wchar_t* text, unsigned long n, unsigned long& written);

// WriteConsoleW on the console `fd`.
bool writeConsoleW(int fd, const wchar_t* text, unsigned long n, unsigned long& written);

// Writes UTF-8 text to the console `fd` as Unicode, through `write` as often as it takes. Returns
// the number of bytes written (all of them), or -1 with errno set (EIO) as soon as a write fails
// or writes nothing.
long writeConsoleUtf8(int fd, const char* text, unsigned size, ConsoleWrite write = writeConsoleW);

}  // namespace konverter
