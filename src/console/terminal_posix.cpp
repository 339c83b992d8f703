#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/terminal.h"

namespace konverter {

OutputKind outputKind(Audience audience) {
  // A pipe or a file keeps the 8-bit text for the scripts that read it.
  if (audience == Audience::Anyone && isatty(STDOUT_FILENO) == 0) return {};
  // The character type category that the environment names, for as long as its codeset is read:
  // the process's own is put back. The codeset, not the variable's spelling, decides: C.utf8 is
  // UTF-8, and a locale that is not installed is not. (A locale object of its own, newlocale's,
  // would not touch the process's, but a static glibc's nl_langinfo_l (2.36) gives the C locale's
  // codeset for any, and its newlocale leaks where LOCPATH is set.)
  const std::string was = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "") == nullptr) return {};
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, was.c_str());
  return utf8 ? OutputKind{TextForm::Utf8, false} : OutputKind{};
}

bool ownsWindow() {
  const char* entry = std::getenv("KONVERTER_OWN_WINDOW");
  // The session leader: the terminal ran konverter itself, not a shell that ran it.
  return entry != nullptr && std::strcmp(entry, "1") == 0 && isatty(0) != 0 && isatty(1) != 0 &&
         getsid(0) == getpid();
}

std::string typedToUtf8(std::string_view typed) { return std::string(typed); }

}  // namespace konverter
