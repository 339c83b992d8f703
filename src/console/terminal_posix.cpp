#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/terminal.h"

namespace konverter {

OutputKind outputKind(int fd, Audience audience) {
  // A pipe or a file keeps the 8-bit text for the scripts that read it.
  if (audience == Audience::Anyone && isatty(fd) == 0) return {};
  // Only the character type category: numbers keep '.' as the point under every locale. The
  // codeset, not the variable's spelling, decides: C.utf8 is UTF-8, and a locale that is not
  // installed is not.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return {};
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) return {};
  return {TextForm::Utf8, false};
}

bool ownsWindow() {
  const char* entry = std::getenv("KONVERTER_OWN_WINDOW");
  // The session leader: the terminal ran konverter itself, not a shell that ran it.
  return entry != nullptr && std::strcmp(entry, "1") == 0 && isatty(0) != 0 && isatty(1) != 0 &&
         getsid(0) == getpid();
}

std::string typedToUtf8(std::string_view typed) { return std::string(typed); }

}  // namespace konverter
