// Linked into the program in the coverage build only. libgcov writes a run's counts when the
// program ends, over the counts file of each object; under a file size limit (the tests of write
// errors set one of a few hundred bytes) the writes stop part way and leave a file that spoils
// every later run's counts. Such a run writes its counts into a folder of their own, which the
// report does not read (libgcov reads GCOV_PREFIX only when it writes); what it has to say about
// them goes to $GCOV_ERROR_FILE, not to the standard error that the tests compare.
#include <sys/resource.h>

#include <cstdlib>

namespace {

struct CountsOnlyWhole {
  CountsOnlyWhole() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur < (rlim_t{1} << 24)) {
      setenv("GCOV_PREFIX", KONVERTER_LOST_COUNTS, 1);
      setenv("GCOV_PREFIX_STRIP", "99", 1);  // the files' names alone
    }
  }
} countsOnlyWhole;

}  // namespace
