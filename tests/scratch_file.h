// A file for a test to write standard error to and read it back.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace konverter {

// An empty file open for reading and writing, removed when closed. Ends the test program when
// no file can be made: a test that went on would only report a crash far from the cause.
inline std::FILE* scratchFile() {
#ifdef _WIN32
  // The C library's tmpfile() there picks a free name, lets go of it and opens it again: tests
  // run side by side can pick the same name, and then one of them gets no file. A name with the
  // process's id in it is this process's alone.
  static unsigned made = 0;
  char dir[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof dir, dir);
  std::FILE* file = nullptr;
  if (length != 0 && length <= MAX_PATH) {
    const std::string name = std::string(dir) + "konverter-test-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    file = std::fopen(name.c_str(), "w+bD");  // D: removed when closed
  }
#else
  std::FILE* file = std::tmpfile();
#endif
  if (file == nullptr) {
    std::perror("no scratch file for standard error");
    std::abort();
  }
  return file;
}

}  // namespace konverter
