#include "session/Levels.h"

#include <cmath>

namespace km {

double dBtoVerhaeltnis(double dB) {
  const double exponent = dB / 20.0;  // the division first, then the power
  return std::pow(10.0, exponent);
}

double VerhaeltnisTodB(double ratio) { return (std::log(ratio) / std::log(10.0)) * 20.0; }

}  // namespace km
