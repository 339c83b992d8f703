/*
 * Builds a locale with localedef in a fresh temporary directory, and deletes that directory when
 * the object goes.
 */
#include "test_locale.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

TestLocale::TestLocale(const std::string& source, const std::string& charmap)
    : name_(source + "." + charmap) {
  char dir[] = "/tmp/konverter-locale-XXXXXX";
  // On failure dir_ stays empty and built_ false, and the destructor removes nothing.
  if (mkdtemp(dir) == nullptr) return;
  dir_ = dir;
  const std::string make =
      "localedef -i " + source + " -f " + charmap + " " + dir_ + "/" + name_ + " >/dev/null 2>&1";
  built_ = std::system(make.c_str()) == 0;
}

TestLocale::~TestLocale() {
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> TestLocale::env() const {
  return {"LOCPATH=" + dir_, "LC_ALL=" + name_, "LANG=" + name_};
}
