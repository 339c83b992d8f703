/* The practical limit for konverter's piped throughput: the same dialogue bytes from the same
 * input, read with scanf and written with printf under full buffering. Benchmark only; it
 * skips what konverter must do beyond that (exact reading, any-length words, failed reads). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "expected_text.h"

/* KONVERTER_UNITS: the units' {name, exponent} pairs, from tests/units.json (bench/throughput.sh
   passes them). */
static int exponent(const char* u) {
  static const struct {
    const char* name;
    int exponent;
  } units[] = {KONVERTER_UNITS};
  for (size_t i = 0; i < sizeof units / sizeof units[0]; ++i)
    if (strcmp(u, units[i].name) == 0) return units[i].exponent;
  return -1;
}

int main(void) {
  static char outbuf[1 << 16];
  setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
  double arv = 0;
  char laiend[64] = "", tolaiend[64] = "", lopp[64] = "";
  int fixed = 0;
  fputs(KONVERTER_BANNER, stdout);
  for (;;) {
    fputs(KONVERTER_ASK_QUANTITY, stdout);
    if (scanf("%lf", &arv) != 1) break;
    fputs(KONVERTER_ASK_UNIT, stdout);
    if (scanf("%63s", laiend) != 1) break;
    printf(fixed ? KONVERTER_ECHO "%.2f%s" KONVERTER_ECHO_END
                 : KONVERTER_ECHO "%g%s" KONVERTER_ECHO_END,
           arv, laiend);
    fputs(KONVERTER_ASK_UNIT, stdout);
    if (scanf("%63s", tolaiend) != 1) break;
    fixed = 1;
    int from = exponent(laiend), to = exponent(tolaiend);
    if (from >= 0 && to >= 0) {
      double k = 1;
      for (int d = from - to; d > 0; --d) k *= 2;
      for (int d = from - to; d < 0; ++d) k /= 2;
      printf("%.2f%s" KONVERTER_SAME "%.2f%s" KONVERTER_RESULT_END, arv, laiend, arv * k, tolaiend);
    } else {
      fputs(KONVERTER_UNKNOWN, stdout);
    }
    fputs(KONVERTER_QUESTION, stdout);
    if (scanf("%63s", lopp) != 1) break;
    if (strcmp(lopp, "Y") == 0 || strcmp(lopp, "y") == 0) continue;
    if (strcmp(lopp, "N") == 0 || strcmp(lopp, "n") == 0) {
      fflush(stdout);
      exit(1);
    }
    break;
  }
  fputs(KONVERTER_REPRIMAND, stdout);
  return 0;
}
