#include "run/run.h"

#include <cstring>
#include <optional>

#include "dialogue/cycle.h"
#include "dialogue/options.h"
#include "dialogue/reader.h"
#include "run/exit_status.h"
#include "state/run_state.h"

namespace konverter {

namespace {

// Drains `out` and gives the exit status of a run that ended as `ending`: that, unless a read from
// `in` (when given) or a write to `out` failed.
int finish(Sink& out, const Source* in, ExitStatus ending, std::FILE* err) {
  out.drain();
  const int status = ioErrorStatus(in != nullptr ? in->error() : 0, out.error(), err);
  return status != 0 ? status : code(ending);
}

// The conversion cycles over `s` until an answer other than Y or y. On N or n ends the process
// through `exit` with the status of a declined run, everything written out first, and does not
// return; a test's `exit` returns, and then so does this, giving that status. Gives nothing after
// any other answer.
std::optional<int> konvertLoop(RunState& s, Reader& in, Writer& out, const Streams& io, Exit exit) {
  if (converse(s, in, out) != Ending::Declined) return std::nullopt;
  const int status = finish(io.out, &io.in, ExitStatus::Declined, io.err);
  exit(status);
  return status;
}

// Waits for a line typed after now: what was typed ahead in the dialogue does not count. Returns
// at the first line end, or when the input ends or fails.
void waitForLine(Source& in) {
  for (in.next = in.end; in.fill(0); in.next = in.end) {
    if (std::memchr(in.next, '\n', static_cast<std::size_t>(in.end - in.next)) != nullptr) return;
  }
}

}  // namespace

int ioErrorStatus(int readError, int writeError, std::FILE* err) {
  if (readError != 0) std::fprintf(err, "konverter: read error: %s\n", std::strerror(readError));
  if (writeError != 0) std::fprintf(err, "konverter: write error: %s\n", std::strerror(writeError));
  return code(readError != 0 || writeError != 0 ? ExitStatus::IoError : ExitStatus::Finished);
}

int memoryExhaustedStatus(Sink* out, std::FILE* err) {
  if (out != nullptr) {
    out->drain();
    ioErrorStatus(0, out->error(), err);
  }
  std::fputs("konverter: memory exhausted\n", err);
  return code(ExitStatus::IoError);
}

int runDialogue(const Streams& io, Exit exit) {
  // The run state lives as long as the process: the program ends inside this call or right after
  // it returns.
  RunState state;
  Reader reader(io.in);
  Writer writer(io.out, io.form, io.typed);
  writeBanner(writer);
  if (const std::optional<int> declined = konvertLoop(state, reader, writer, io, exit))
    return *declined;
  const int status = finish(io.out, &io.in, ExitStatus::Finished, io.err);
  if (io.ownWindow && io.out.error() == 0) {
    writeCloseWindow(writer);
    // Out before the wait, also where the input has failed and no read drains it.
    io.out.drain();
    waitForLine(io.in);
  }
  return status;
}

std::optional<int> runOption(std::string_view arg, Sink& out, TextForm form, std::FILE* err) {
  Writer answer(out, form);
  if (!writeOption(arg, answer)) return std::nullopt;
  return finish(out, nullptr, ExitStatus::Finished, err);
}

}  // namespace konverter
