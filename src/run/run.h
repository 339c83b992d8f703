#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "bytes/sink.h"
#include "bytes/source.h"
#include "bytes/text_form.h"
#include "dialogue/writer.h"

namespace konverter {

// The process's standard streams as a run uses them.
struct Streams {
  Source& in;
  Sink& out;
  // In which form `out` takes the program's texts, and how what was typed reaches it.
  TextForm form = TextForm::Latin1;
  Writer::TypedToUtf8 typed = nullptr;
  // Where a failed read or write is said.
  std::FILE* err = stderr;
  // The program has a window of its own that closes when it ends (see ownsWindow()).
  bool ownWindow = false;
};

// Ends the process with `status`: std::exit in the program. A test's may return; the run then
// returns the same status.
using Exit = void (*)(int status);

// Runs the whole dialogue: the banner, konvertLoop, everything written drained, and a failed read
// or write said once on `err`. Gives the exit status: to `exit` from inside the dialogue when the
// user declines, otherwise as its result. In a window of its own, a dialogue that did not end
// with N or n then says that Enter closes the window, and waits for a line end or the end of the
// input (the user asked for nothing else, and the window would vanish with the last text).
int runDialogue(const Streams& io, Exit exit);

// Answers the option `arg` (--help, --version) on `out` in `form` and gives the exit status; gives
// nothing, having written nothing, for any other argument.
std::optional<int> runOption(std::string_view arg, Sink& out, TextForm form, std::FILE* err);

// 0 when `readError` (the errno of the read that failed) and `writeError` (that of the first
// failed write) are both 0; otherwise says on `err` what failed, the read first, and returns 2.
int ioErrorStatus(int readError, int writeError, std::FILE* err);

// The end of a run whose memory ran out, from wherever it was: drains `out` (when given), says on
// `err` what failed, as ioErrorStatus() does (a write that failed, then "konverter: memory
// exhausted"), and returns 2. Allocates nothing itself.
int memoryExhaustedStatus(Sink* out, std::FILE* err);

}  // namespace konverter
