/*
 * Chooses the text form for an output and converts text between UTF-8 and what a Windows console
 * uses. On Windows both directions pass through UTF-16 by way of toWide(); elsewhere the terminal
 * check and the locale's character set decide. Output that is not a terminal gets Latin-1 on
 * either platform.
 */
#include "dialogue/terminal.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#endif

namespace konverter {

#ifdef _WIN32

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::wstring toWide(unsigned codePage, std::string_view s) {
  const int size = static_cast<int>(s.size());
  // The first call only measures, returning the count of UTF-16 units; the second fills the
  // string.
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, s.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(codePage, 0, s.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

}  // namespace

bool isWindowsConsole(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(fd), &mode) != 0;
}

TextForm textFormFor(int fd) { return isWindowsConsole(fd) ? TextForm::Utf8 : TextForm::Latin1; }

std::string consoleInputToUtf8(std::string_view typed) {
  const std::wstring wide = toWide(GetConsoleCP(), typed);
  const int size = static_cast<int>(wide.size());
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  return utf8;
}

long writeConsoleUtf8(int fd, const char* text, unsigned size) {
  const std::wstring wide = toWide(CP_UTF8, std::string_view(text, size));
  // `done` counts UTF-16 units; writing 0 of them is a failure, or the loop could repeat forever.
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    if (!WriteConsoleW(handleOf(fd), wide.data() + done, static_cast<DWORD>(wide.size() - done),
                       &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return -1;
    }
    done += written;
  }
  // In bytes, not UTF-16 units, because FdOutBuf::drain() advances its pointer by this count.
  return static_cast<long>(size);
}

#else

bool isWindowsConsole(int) { return false; }

TextForm textFormFor(int fd) {
  if (isatty(fd) == 0) return TextForm::Latin1;
  // Only the character type category: numbers keep '.' as the point under every locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return TextForm::Latin1;
  // Needs the setlocale() above: until then the program is in the "C" locale, whatever the
  // environment says.
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? TextForm::Utf8 : TextForm::Latin1;
}

#endif

}  // namespace konverter
