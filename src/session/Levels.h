#pragma once
// Conversions between levels in decibels and linear amplitude ratios.

namespace km {

// 10^(dB / 20): 0 dB gives 1, -20 dB gives 0.1. The argument is not checked.
double dBtoVerhaeltnis(double dB);

// 20 * log10(ratio), computed as (ln ratio / ln 10) * 20: a ratio of 1 gives 0,
// 2 gives about 6.0206. Meant for ratios above 0; the argument is not checked.
double VerhaeltnisTodB(double ratio);

}  // namespace km
