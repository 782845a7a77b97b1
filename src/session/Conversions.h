#pragma once
// The two load-time conversions of the session buffer. Both work in place,
// front to back, shrink the buffer once at the end and make no second copy.
// Each shows its status text, reports progress every 700001 elements, and
// hides the bar and clears the status line when it is done; the runs between
// two reports go to worker threads, the reports stay on the calling thread,
// and the result is the same as one thread's. Only whole
// elements are converted: a trailing partial frame or sample is dropped from
// the shrunk size.

#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

// Mixes a two-channel session to one channel: each output sample is the mean of
// the frame's two samples, truncated toward zero (8 bit: the floor of the mean
// of the stored bytes). Sets Channels 1, blockalign, bytespersecond and
// convertiondone. Does nothing (no text, no progress) without a buffer or when
// Channels is not 2.
void stereotomono(SessionModel& model, Progress& progress);

// Reduces every 24-bit sample to 16 bits by dividing it by 256, truncated
// toward zero (-255 gives 0, -257 gives -1). Sets BitDepth 16, blockalign,
// bytespersecond, convertiondone, and the peak level to 0 (not measured). Does
// nothing without a buffer or when BitDepth is not 24.
void convert24to16bit(SessionModel& model, Progress& progress);

}  // namespace km
