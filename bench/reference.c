/* The practical limit for konverter's piped throughput: the same dialogue bytes from the same
 * input, read with scanf and written with printf under full buffering. Benchmark only; it
 * skips what konverter must do beyond that (exact reading, any-length words, failed reads). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int exponent(const char* u) {
  static const char* names[] = {"b", "Kb", "Mb", "Gb", "Tb", "B", "KB", "MB", "GB", "TB"};
  static const int e[] = {0, 10, 20, 30, 40, 3, 13, 23, 33, 43};
  for (int i = 0; i < 10; ++i)
    if (strcmp(u, names[i]) == 0) return e[i];
  return -1;
}

int main(void) {
  static char outbuf[1 << 16];
  setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
  double arv = 0;
  char laiend[64] = "", tolaiend[64] = "", lopp[64] = "";
  int fixed = 0;
  printf(
      "\n|--------------------- Pelmorastik konverter ---------------------|\n"
      "Konvertida saab \n b       B\n Kb      KB\n Mb      MB\n Gb      GB\n Tb      TB\n");
  for (;;) {
    printf("Sisesta kogus (arv):            ");
    if (scanf("%lf", &arv) != 1) break;
    printf("Sisesta laiend (b, B, KB, jne): ");
    if (scanf("%63s", laiend) != 1) break;
    printf(fixed ? "\nTahad konvertida %.2f%s milleks:\n" : "\nTahad konvertida %g%s milleks:\n",
           arv, laiend);
    printf("Sisesta laiend (b, B, KB, jne): ");
    if (scanf("%63s", tolaiend) != 1) break;
    fixed = 1;
    int from = exponent(laiend), to = exponent(tolaiend);
    if (from >= 0 && to >= 0) {
      double k = 1;
      for (int d = from - to; d > 0; --d) k *= 2;
      for (int d = from - to; d < 0; ++d) k /= 2;
      printf("%.2f%s on sama, mis %.2f%s\n\n", arv, laiend, arv * k, tolaiend);
    } else {
      printf("Tundmatu laiend! Kasuta b, Kb, Mb, Gb, Tb, B, KB, MB, GB v\xF5i TB.\n\n");
    }
    printf("\n\nKas soovid veel midagi konvertida? (Y/N)");
    if (scanf("%63s", lopp) != 1) break;
    if (strcmp(lopp, "Y") == 0 || strcmp(lopp, "y") == 0) continue;
    if (strcmp(lopp, "N") == 0 || strcmp(lopp, "n") == 0) {
      fflush(stdout);
      exit(1);
    }
    break;
  }
  printf("Kirjuta kas Y v\xF5i N!");
  return 0;
}
