#pragma once
// Looks at the pixels of a picture: which rows of one column hold a colour,
// and how many pixels of an area do.

#include <QImage>
#include <QRect>
#include <utility>

namespace km::test {

// First and last row of column x in `colour`; -1 and -1 when none.
inline std::pair<int, int> rowsOf(const QImage& p, int x, QRgb colour) {
  int first = -1, last = -1;
  for (int y = 0; y < p.height(); ++y) {
    if (p.pixel(x, y) != colour) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// Pixels of `colour` inside `area` (clipped to the picture), or in the whole picture.
inline int countColour(const QImage& p, QRgb colour, QRect area) {
  int n = 0;
  area = area.intersected(p.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += p.pixel(x, y) == colour;
  return n;
}
inline int countColour(const QImage& p, QRgb colour) { return countColour(p, colour, p.rect()); }

}  // namespace km::test
