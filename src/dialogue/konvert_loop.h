#pragma once

#include <cstdio>

#include "bytes/sink.h"
#include "bytes/source.h"
#include "dialogue/reader.h"
#include "dialogue/writer.h"
#include "run/exit_status.h"

namespace konverter {

// How the process ends: the exit status for a dialogue that ended as `ending`, once everything
// written has reached the output or failed to (see finishRun()).
using Finish = int (*)(ExitStatus ending);

// Holds the dialogue, reading with `in` and writing with `out`. Returns, with everything written,
// when the user's answer is neither yes nor no; on N or n ends the process with the status
// finish(ExitStatus::Declined). A failed write ends the input (see Source), so the dialogue
// ends as at the end of the input.
void konvertLoop(Reader& in, Writer& out, Finish finish);

// Drains `out` and gives the exit status of a run that ended as `ending`: that, unless a read
// from `in` (when given) or a write to `out` failed; then says why on `err` and gives IoError.
int finishRun(Sink& out, const Source* in, ExitStatus ending, std::FILE* err);

// 0 when `readError` (the errno of the read that failed) and `writeError` (that of the first
// failed write) are both 0; otherwise says on `err` what failed, the read first, and returns 2.
int ioErrorStatus(int readError, int writeError, std::FILE* err);

}  // namespace konverter
