#pragma once
// Sessions made in memory for the detection tests: a SessionModel with the
// given format and bytes, as the reader would leave it, and the sample bytes
// that go into it.

#include "common/SessionFixture.h"
#include "common/WavBytes.h"
