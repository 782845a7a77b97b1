#pragma once
// Process-wide settings that the program makes at start, before anything else.

namespace km {

// SIGXFSZ is ignored: a write past the file-size limit (ulimit -f) then fails
// with EFBIG and is reported like any failed write, instead of the kernel
// ending the program in the middle of it.
void PrepareProcess();

}  // namespace km
