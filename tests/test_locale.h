#pragma once

#include <string>
#include <vector>

// A locale built with localedef for one test, found through LOCPATH, and removed afterwards.
class TestLocale {
 public:
  // E.g. TestLocale("de_DE", "UTF-8") builds de_DE.UTF-8.
  TestLocale(const std::string& source, const std::string& charmap);
  ~TestLocale();
  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  // False when localedef could not build it (the test should then be skipped).
  bool built() const { return built_; }
  // The environment that selects it: LOCPATH, LC_ALL and LANG.
  std::vector<std::string> env() const;

 private:
  std::string dir_, name_;
  bool built_ = false;
};
