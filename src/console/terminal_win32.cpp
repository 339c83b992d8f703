/*
 * Tells whether the standard handles are a console and converts console text by way of UTF-16.
 * Typed bytes go from the console's input code page to UTF-16 and then UTF-8; output goes from
 * UTF-8 to UTF-16 and on to a write call. That call and the process list call are parameters, so
 * other functions can take their place.
 */
#include "console/terminal_win32.h"

#include <io.h>
#include <windows.h>

#include <array>
#include <cerrno>

#include "console/terminal.h"

namespace konverter {

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::wstring toWide(unsigned codePage, std::string_view s) {
  const int size = static_cast<int>(s.size());
  // The first call, given no room, only returns the length in UTF-16 units; the second fills
  // exactly that. Empty input gives an empty string.
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, s.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(codePage, 0, s.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

}  // namespace

// A pipe or a file keeps the 8-bit text for every audience: Windows has no locale character set
// that says what its reader decodes.
OutputKind outputKind(Audience) {
  DWORD mode;
  // GetConsoleMode fails on a handle that is not a console, so its success is the test and the
  // mode goes unused.
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) return {};
  return {TextForm::Utf8, true};
}

unsigned long getConsoleProcessList(unsigned long* ids, unsigned long size) {
  return GetConsoleProcessList(ids, size);
}

bool consoleIsOwn(ConsoleProcesses processes) {
  // Room for two: enough to tell one process from more.
  std::array<unsigned long, 2> ids{};
  // A failed call gives 0 and a shared console 2 or more, even beyond the array's room: both
  // answer false.
  return processes(ids.data(), static_cast<unsigned long>(ids.size())) == 1;
}

bool ownsWindow() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && consoleIsOwn();
}

std::string typedToUtf8(std::string_view typed) {
  const std::wstring wide = toWide(GetConsoleCP(), typed);
  const int size = static_cast<int>(wide.size());
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  return utf8;
}

bool writeConsoleW(int fd, const wchar_t* text, unsigned long n, unsigned long& written) {
  DWORD count = 0;
  const bool ok = WriteConsoleW(handleOf(fd), text, n, &count, nullptr) != 0;
  written = count;
  return ok;
}

long writeConsoleUtf8(int fd, const char* text, unsigned size, ConsoleWrite write) {
  const std::wstring wide = toWide(CP_UTF8, std::string_view(text, size));
  for (std::size_t done = 0; done < wide.size();) {
    unsigned long written;
    if (!write(fd, wide.data() + done, static_cast<unsigned long>(wide.size() - done), written) ||
        written == 0) {
      errno = EIO;
      return -1;
    }
    done += written;
  }
  // Counted in bytes of `text`, not UTF-16 units: õ is 2 bytes but 1 unit.
  return static_cast<long>(size);
}

}  // namespace konverter
