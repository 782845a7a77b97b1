/*
 * Renders the preview's two pictures into new QImages from the data passed in, keeping no state
 * between calls. regionPicture starts from emptyPicture and lays verticalLine strokes over it, so
 * its early returns already hand back a finished grey picture. zoomStartPicture has
 * zoomStartPoints turn bytes of the session buffer into rows and then joins them with QPainter
 * lines. The frame goes on last, over the waveform.
 */
#include "preview/core/PreviewPictures.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "detection/WaveformDrawing.h"
#include "session/SampleCodec.h"

namespace km {

namespace {

QRgb opaque(unsigned rgb) { return 0xFF000000u | rgb; }

// A grey picture with the sunken frame: what both pictures show when there is
// nothing to draw.
QImage emptyPicture(int width, int height) {
  // Negative sizes become 0, and a picture with a zero side is null, which callers must test
  // before drawing.
  QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(opaque(kPreviewBackground));
  DreiDrahmen(picture);
  return picture;
}

// Column x from row a to row b, both included, as far as they lie inside.
void verticalLine(QImage& picture, int x, int a, int b, QRgb colour) {
  if (x < 0 || x >= picture.width()) return;
  if (a > b) std::swap(a, b);
  a = std::max(a, 0);
  // A line wholly outside ends up with a > b and draws nothing: rows 100 to 120 at height 100
  // become 100 to 99.
  b = std::min(b, picture.height() - 1);
  for (int y = a; y <= b; ++y) reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = colour;
}

}  // namespace

QImage regionPicture(int width, int height, const OverviewBuffers& overview, const RegionList& regions,
                     int64_t selected, int grafikOversampling, int overviewHeight) {
  QImage picture = emptyPicture(width, height);
  if (picture.isNull() || selected < 1 || selected > regions.count()) return picture;
  const auto n = static_cast<size_t>(selected);
  const int64_t s = regions.startpunkte[n];
  const int64_t e = regions.endpunkte[n];
  const double span = static_cast<double>(e - s);
  // A region of one cell has no width to spread over; cells past the built
  // overview have no peaks to draw.
  if (span <= 0 || s < 0) return picture;
  const int64_t last = std::min(e, overview.lastCell());
  const double g = grafikOversampling;
  const double hm = overviewHeight;
  const int64_t halfH = height / 2;
  const QRgb black = opaque(kPreviewWaveform);
  // With 200 columns and a span of 50 cells, cell s + 1 starts at column 4, and cell e lands on
  // column 200, just outside, which ends the loop.
  auto column = [&](int64_t i) { return static_cast<int64_t>(static_cast<double>(width * (i - s)) / span); };
  for (int64_t i = s; i <= last; ++i) {
    const int64_t x = column(i);
    if (x >= width) break;  // every later cell lies further right
    const double p = overview.GrafikPufferMax[static_cast<size_t>(i)] / g / hm;
    const double q = overview.GrafikPufferMin[static_cast<size_t>(i)] / g / hm;
    // Rows count downward, hence the subtraction: at height 100, p = 1 gives row 0, p = 0 row 50
    // and p = -1 row 100, which verticalLine clips to 99.
    const auto yTop = static_cast<int>(height - static_cast<int64_t>(static_cast<double>(halfH) + height * p * 0.5));
    const auto yBottom = static_cast<int>(height - static_cast<int64_t>(static_cast<double>(halfH) + height * q * 0.5));
    verticalLine(picture, static_cast<int>(x), yTop, yBottom, black);
    // A cell wider than a column fills the columns up to the next cell's.
    const int64_t gap = column(i + 1) - x;
    if (gap >= 2)
      for (int64_t c = x + 1; c <= x + gap && c < width; ++c)
        verticalLine(picture, static_cast<int>(c), yTop, yBottom, black);
  }
  // Drawn again because the waveform lines can run over the frame from emptyPicture.
  DreiDrahmen(picture);
  return picture;
}

double zoomStartGain(int sliderValue) { return sliderValue > 1 ? sliderValue : 2.0; }

ZoomStartPoints zoomStartPoints(const SessionModel& session, int64_t xstart, int height, double gain) {
  ZoomStartPoints points{};
  const int64_t sampleBytes = sessionSampleBytes(session.BitDepth);
  const int64_t frameBytes = session.frameBytes();
  const double full = session.BitDepth == 8 ? 128.5 : session.BitDepth == 16 ? 32768.5 : 8388608.5;
  const double half = height / 2.0;
  const int64_t size = session.bufferSize();
  const uint8_t* data = session.hasBuffer() ? session.dataalsmemoryblock->data() : nullptr;
  // Puts the frame at xstart at point 1024. This goes negative near the session's start: with
  // 4-byte frames and xstart 400 it is -3696, so points 0 to 923 fail the range test below and
  // keep sum 0.
  const int64_t first = xstart - 1024 * frameBytes;
  for (int i = 0; i <= kZoomStartLastPoint; ++i) {
    const int64_t b = first + i * frameBytes;
    int64_t sum = 0;
    if (data && frameBytes > 0 && b >= 0 && b + frameBytes <= size) {
      for (int64_t c = 0; c < session.Channels; ++c) {
        const uint8_t* p = data + b + c * sampleBytes;
        sum += decodeSample(p, sampleBytes);
      }
    }
    const double mono = std::trunc(static_cast<double>(sum) / static_cast<double>(session.Channels));
    // For a mono value of 16384 at 16 bits, height 100 and gain 2, this is 50 + 25 * 2, a hair
    // less because of the .5 in full, so row 99.
    points[static_cast<size_t>(i)] = static_cast<int>(half + (half * (mono / full)) * gain);
  }
  return points;
}

QImage zoomStartPicture(int width, int height, const SessionModel& session, int64_t selected, int64_t xstart,
                        int sliderValue) {
  const double gain = zoomStartGain(sliderValue);
  const bool usableFormat = sessionSampleBytes(session.BitDepth) > 0 && session.Channels >= 1;
  // Also keeps zoomStartPoints from dividing by a channel count of zero.
  if (!session.hasBuffer() || selected < 1 || !usableFormat) return emptyPicture(width, height);
  QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  const ZoomStartPoints y = zoomStartPoints(session, xstart, height, gain);
  const double w = width, h = height;
  auto x = [w](int k) { return k * w / kZoomStartLastPoint; };
  std::vector<QLineF> before, after;
  before.reserve(1024);
  after.reserve(1024);
  // Segment j joins points j - 1 and j, so each half gets 1024 segments and both meet at point
  // 1024, under the marker.
  for (int j = 1; j <= kZoomStartLastPoint; ++j)
    (j <= 1024 ? before : after).emplace_back(x(j - 1), y[size_t(j - 1)], x(j), y[size_t(j)]);

  picture.fill(opaque(kPreviewBackground));
  {
    // The inner scope ends this painter before DreiDrahmen works on the same picture.
    QPainter g(&picture);
    g.setPen(QPen(QColor::fromRgb(opaque(kZoomStartMarker)), 1));
    g.drawLine(QLineF(0, h / 2, w, h / 2));
    g.setPen(QPen(QColor::fromRgb(opaque(kPreviewWaveform)), 1));
    g.drawLines(before.data(), static_cast<int>(before.size()));
    // The start marker goes over the left half and under the right half.
    g.setPen(QPen(QColor::fromRgb(opaque(kZoomStartMarker)), 1));
    g.drawLine(QLineF(x(1024), 0, x(1024), h));
    g.setPen(QPen(QColor::fromRgb(opaque(kPreviewWaveform)), 1));
    g.drawLines(after.data(), static_cast<int>(after.size()));
  }
  DreiDrahmen(picture);
  return picture;
}

void clearZoomStartPicture(QImage& picture) {
  if (!picture.isNull()) picture.fill(opaque(kPreviewBackground));
}

}  // namespace km
