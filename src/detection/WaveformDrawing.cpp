/*
 * Paints the overview picture from the cell buffers and the region list. ZeichneGrafik clears the
 * picture, reduces each column's cells to one vertical line and then calls ZeichneSchnittpunkte,
 * which lays the region boxes and labels on top; that order keeps the boxes visible. Both map
 * cells to columns by the same division, by cells per column and in full view also by horizzoom,
 * so boxes and waveform line up. DreiDrahmen works on its own with whatever image it is given.
 */
#include "detection/WaveformDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "detection/Detection.h"

namespace km {
namespace {

QRgb opaque(unsigned rgb) { return 0xFF000000u | rgb; }

// A vertical line from row `top` to row `bottom` (both drawn), clipped to the picture.
void verticalLine(QImage& image, int64_t x, int64_t top, int64_t bottom, QRgb colour) {
  if (x < 0 || x >= image.width()) return;
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, image.height() - 1);
  if (top > bottom) return;
  // Pixels are written as 32-bit values, which fits the RGB32 picture that ZoomEinstellungen
  // makes. Rows are reached through the stride, since a scan line may be longer than its pixels.
  uchar* base = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (int64_t y = top; y <= bottom; ++y) {
    reinterpret_cast<QRgb*>(base + y * stride)[x] = colour;
  }
}

}  // namespace

QFont regionLabelFont() {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(10);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

bool ZeichneGrafik(ZoomGeometry& geometry, const OverviewBuffers& buffers, const RegionList& regions,
                   const SessionModel& session, bool fullView, const RegionMarks& marks) {
  if (!geometry.hasPicture()) return false;
  const double d = fullView ? static_cast<double>(geometry.horizzoom) : 1.0;
  GrafikLoeschen(geometry);
  const QRgb black = opaque(kWaveformColour);

  const int64_t u = buffers.lastCell();
  const int64_t step = geometry.widthOversampling;
  // With so few cells the picture stays plain grey, without waveform or boxes; true still asks for
  // a repaint so that the cleared picture shows.
  if (u <= step) return true;

  QImage& picture = geometry.drawingpicture;
  const int64_t height = picture.height();
  const int64_t mid = height - static_cast<int64_t>(static_cast<double>(height) / 2);
  const double zoom = geometry.zoomfaktor;
  const double oversampling = static_cast<double>(geometry.GrafikOversampling);
  // Both arrays are read up to `u`, which comes from GrafikPufferMax alone, so they must be
  // equally long.
  const double* gmax = buffers.GrafikPufferMax.data();
  const double* gmin = buffers.GrafikPufferMin.data();

  for (int64_t c = 0; c <= u; c += step) {
    // Starting from 0 keeps the middle row inside every line, even where all cells of a column lie
    // on one side of zero.
    double mx = 0, mn = 0;
    const int64_t last = std::min(c + step, u);  // neighbouring columns share their boundary cell
    for (int64_t cell = c; cell <= last; ++cell) {
      if (gmin[cell] < mn) mn = gmin[cell];
      if (gmax[cell] > mx) mx = gmax[cell];
    }
    // In full view several columns fall on one x and their lines overlay: with horizzoom 4 and
    // step 16, cells 0, 16, 32 and 48 all start at x 0. Outside full view, a last cell at picture
    // width * step gives x equal to the width, which verticalLine drops.
    const int64_t x = static_cast<int64_t>(static_cast<double>(c) / static_cast<double>(step) / d);
    // A height of 252 puts mid at 126. A peak of 2520 at zoom 1.0 and oversampling 20 gives a =
    // 126, so the line starts at row 126 - 63 = 63; larger zooms may run past the edge and are
    // clipped.
    const int64_t a = static_cast<int64_t>(mx * zoom / oversampling);
    const int64_t b = static_cast<int64_t>(mn * zoom / oversampling);
    // A silent column marks its middle pixel.
    verticalLine(picture, x, mid - a / 2, mid - b / 2, black);
  }

  ZeichneSchnittpunkte(geometry, regions, session, fullView, marks);
  return true;
}

void ZeichneSchnittpunkte(ZoomGeometry& geometry, const RegionList& regions, const SessionModel& session, bool fullView,
                          const RegionMarks& marks) {
  if (!geometry.hasPicture() || !session.hasBuffer()) return;
  QImage& picture = geometry.drawingpicture;
  const int64_t n = regions.count();
  if (n < 1) return;

  QPainter painter(&picture);
  const QFont font = regionLabelFont();
  painter.setFont(font);
  // Measured for the picture as paint device, so the widths tested below match the text drawn into
  // it.
  const QFontMetricsF metrics(font, &picture);
  const double h = picture.height();
  const double b = fullView ? static_cast<double>(geometry.horizzoom) : 1.0;
  const double wo = static_cast<double>(geometry.widthOversampling);
  const QPen blue(QColor::fromRgb(opaque(kRegionColour)), 1);
  const QPen red(QColor::fromRgb(opaque(kSelectedRegionColour)), 1);
  const QPen white(QColor::fromRgb(opaque(kLabelColour)), 1);
  // Keeps the fraction: cell 1608 at 16 cells per column lies at 100.5, or at 25.125 in full view
  // with horizzoom 4.
  auto at = [&](int64_t cell) { return static_cast<double>(cell) / b / wo; };

  for (int64_t k = 1; k <= regions.count(); ++k) {
    const int64_t sk = regions.startpunkte[static_cast<size_t>(k)];
    const int64_t ek = regions.endpunkte[static_cast<size_t>(k)];
    painter.setPen(k == marks.selecteditemnumber ? red : blue);
    const double xs = at(sk), xe = at(ek);
    const double span = static_cast<double>(ek - sk) / b / wo;
    // An outline `span + 2` wide and `h` high covers the columns from xs - 1 to
    // xs + span and the rows 0 to h - 1.
    painter.drawRect(QRectF(xs - 1, 0, span + 2 - 1, h - 1));
    painter.drawLine(QPointF(xs - 1, 0), QPointF(xe - 1, h - 1));
    painter.drawLine(QPointF(xe - 1, 0), QPointF(xs, h - 1));

    const double room = span;
    const QString number = QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
    // A box too narrow for its number gets no name either. The number is padded to three digits,
    // so 7 is measured and drawn as 007.
    if (!(room > metrics.horizontalAdvance(number) + 5)) continue;
    const QPen saved = painter.pen();
    painter.setPen(white);
    painter.drawText(QPointF(xs + 1, h - 3), number);
    if (marks.namesInUse) {
      const std::string_view word = namesWord(marks.SampleCDNames, k);
      // A string_view need not end in a zero byte, so the length is passed along.
      const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
      if (room > metrics.horizontalAdvance(text) + 5) {
        const double lineHeight = metrics.boundingRect(QRectF(0, 0, 200000, 1e6), Qt::TextWordWrap, text).height();
        // Both labels are placed by their baseline; the name goes one text height above the
        // number, and is left out on its own when only the number fits.
        painter.drawText(QPointF(xs + 1, h - 5 - lineHeight), text);
      }
    }
    painter.setPen(saved);
  }
}

void DreiDrahmen(QImage& picture) {
  if (picture.isNull()) return;
  QPainter painter(&picture);
  const double w = picture.width(), h = picture.height();
  painter.setPen(QPen(QColor::fromRgb(opaque(0xFFFFFF)), 1));
  // One less than the size, because a one-pixel outline covers one more column and row than its
  // rectangle. The grey lines come afterwards and replace the white at the top and left.
  painter.drawRect(QRectF(0, 0, w - 1, h - 1));
  painter.setPen(QPen(QColor::fromRgb(opaque(0x808080)), 1));
  painter.drawLine(QPointF(0, 0), QPointF(w, 0));
  painter.drawLine(QPointF(0, 0), QPointF(0, h));
}

}  // namespace km
