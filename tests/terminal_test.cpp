#include "console/terminal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace konverter {
namespace {

// Asking what an output is reads the locale that the environment names, and leaves the process's
// own locale as it was: the process's locale and the environment's differ in each row (xx_XX.UTF-8
// is not installed). A text for a person asks about the locale whatever the output is.
TEST(OutputKind, LeavesTheProcesssLocaleAsItWas) {
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "C.UTF-8 is not installed (or not in this platform's format)";
  }
  const struct {
    const char* process;
    const char* environment;
    TextForm form;
  } rows[] = {
      {"C", "C.UTF-8", TextForm::Utf8},
      {"C.UTF-8", "C", TextForm::Latin1},
      {"C", "xx_XX.UTF-8", TextForm::Latin1},
  };
  for (const auto& r : rows) {
    const std::string before = std::setlocale(LC_ALL, r.process);
    setenv("LC_ALL", r.environment, 1);
    EXPECT_EQ(outputKind(Audience::Person).form, r.form) << r.environment;
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before) << r.process << ", " << r.environment;
  }
  unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace konverter
