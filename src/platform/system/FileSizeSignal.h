#pragma once

namespace platform {

// Ignores SIGXFSZ for the whole process. By default a write beyond the file
// size limit (ulimit -f) kills the process; ignored, the write fails with
// EFBIG ("File too large") and the error is reported like any other.
void ignoreFileSizeSignal();

} // namespace platform
