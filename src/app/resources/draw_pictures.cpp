// Draws Kerfmill's four pictures into PNG files. It is not part of the build:
// the PNG files it made are committed beside it. To draw them again:
//
//   g++ -std=c++20 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw_pictures src/app/resources
//
// fadelinear.png and fadelinear2.png: the icons of the fade-type button, a
// linear and a squared fade-in and fade-out. imagevh.png: the About window's
// picture, a recording cut into numbered notes. kerfmill_64x64.png: the
// product icon.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kInk(0x24, 0x3b, 0x4a);
const QColor kFill(0x7f, 0xb3, 0xc8);
const QColor kAmber(0xf2, 0xa5, 0x3a);

// A fade icon: gain rises from 0 over the first quarter, holds, falls to 0
// over the last quarter; `curve` maps the linear ramp 0..1 to the gain.
QImage fadeIcon(const std::function<double(double)>& curve) {
  const int w = 36, h = 18;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double left = 2.5, right = w - 2.5, top = 3.0, bottom = h - 2.5;
  const double ramp = 9.0;
  QPainterPath path(QPointF(left, bottom));
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    double t = double(i) / steps;
    path.lineTo(left + t * ramp, bottom - curve(t) * (bottom - top));
  }
  for (int i = steps; i >= 0; --i) {
    double t = double(i) / steps;
    path.lineTo(right - t * ramp, bottom - curve(t) * (bottom - top));
  }
  path.closeSubpath();
  p.fillPath(path, kFill);
  p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(kInk, 1.0));
  p.drawLine(QPointF(0.5, h - 1.5), QPointF(w - 0.5, h - 1.5));
  return img;
}

// One note of a waveform: a sharp attack and a decay, sampled at x in 0..1.
double noteEnvelope(double x) {
  if (x < 0.04) return x / 0.04;
  return std::exp(-(x - 0.04) * 3.2);
}

// Draws a mirrored waveform of `notes` notes into `area`; returns the spans.
std::vector<std::pair<double, double>> drawWaveform(QPainter& p, const QRectF& area, int notes,
                                                    const QColor& color, double seed) {
  std::vector<std::pair<double, double>> spans;
  const double slot = area.width() / notes;
  const double mid = area.center().y();
  const double half = area.height() / 2;
  p.setPen(QPen(color, 1.0));
  for (int n = 0; n < notes; ++n) {
    double start = area.left() + n * slot + slot * 0.12;
    double len = slot * (0.62 + 0.08 * std::sin(seed + n * 1.7));
    double level = 0.72 + 0.22 * std::cos(seed * 0.5 + n * 2.3);
    spans.emplace_back(start, start + len);
    for (double x = start; x <= start + len; x += 1.0) {
      double t = (x - start) / len;
      double wobble = 0.75 + 0.25 * std::sin(x * 1.9 + n);
      double a = noteEnvelope(t) * level * wobble * half;
      p.drawLine(QPointF(x + 0.5, mid - a), QPointF(x + 0.5, mid + a));
    }
  }
  return spans;
}

QImage aboutPicture() {
  const int w = 249, h = 177;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0xf4, 0xf6, 0xf7));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  // The recording with its notes boxed and numbered, as the main window shows it.
  const QRectF wave(8, 26, w - 16, 70);
  p.fillRect(wave.adjusted(-2, -16, 2, 4), Qt::white);
  p.setPen(QPen(QColor(0xc8, 0xcf, 0xd4), 1));
  p.drawRect(wave.adjusted(-2, -16, 2, 4));
  auto spans = drawWaveform(p, wave, 5, kInk, 0.3);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(9);
  p.setFont(font);
  for (size_t i = 0; i < spans.size(); ++i) {
    const bool selected = (i == 2);
    QRectF box(spans[i].first - 1.5, wave.top() + 1.5, spans[i].second - spans[i].first + 3, wave.height() - 3);
    p.setPen(QPen(selected ? QColor(0xd9, 0x2b, 0x2b) : QColor(0x2f, 0x6f, 0xd6), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.drawText(QRectF(box.left(), wave.top() - 14, 40, 12), Qt::AlignLeft | Qt::AlignVCenter,
               QString::asprintf("%03d", int(i) + 1));
  }

  // Arrows down to one file per note.
  const double fileTop = 122, fileW = 34, fileH = 44;
  for (size_t i = 0; i < spans.size(); ++i) {
    double cx = (spans[i].first + spans[i].second) / 2;
    double fx = 8 + i * ((w - 16 - fileW) / 4.0);
    double fcx = fx + fileW / 2;
    p.setPen(QPen(QColor(0x8a, 0x97, 0xa0), 1.2, Qt::DashLine));
    p.drawLine(QPointF(cx, wave.bottom() + 5), QPointF(fcx, fileTop - 6));
    QPainterPath head;
    head.moveTo(fcx, fileTop - 2);
    head.lineTo(fcx - 3.5, fileTop - 8);
    head.lineTo(fcx + 3.5, fileTop - 8);
    head.closeSubpath();
    p.fillPath(head, QColor(0x8a, 0x97, 0xa0));

    // A sheet with a folded corner and its note on it.
    QPainterPath sheet;
    sheet.moveTo(fx, fileTop);
    sheet.lineTo(fx + fileW - 9, fileTop);
    sheet.lineTo(fx + fileW, fileTop + 9);
    sheet.lineTo(fx + fileW, fileTop + fileH);
    sheet.lineTo(fx, fileTop + fileH);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1.1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(kFill);
    QPainterPath fold;
    fold.moveTo(fx + fileW - 9, fileTop);
    fold.lineTo(fx + fileW - 9, fileTop + 9);
    fold.lineTo(fx + fileW, fileTop + 9);
    p.drawPath(fold);
    drawWaveform(p, QRectF(fx + 3, fileTop + 14, fileW - 6, 18), 1, QColor(0x2f, 0x6f, 0xd6), 1.1 + i);
    p.setPen(kInk);
    p.drawText(QRectF(fx, fileTop + fileH - 12, fileW, 11), Qt::AlignCenter, QString::asprintf("%03d", int(i) + 1));
  }
  return img;
}

QImage productIcon() {
  const int s = 64;
  QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, s);
  bg.setColorAt(0, QColor(0x2b, 0x7a, 0x8c));
  bg.setColorAt(1, QColor(0x1a, 0x45, 0x55));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 12, 12);

  // Three notes of a recording as filled envelopes, and the cuts between them.
  std::vector<std::pair<double, double>> spans;
  const double mid = 32, half = 18, slot = 50.0 / 3;
  for (int n = 0; n < 3; ++n) {
    const double start = 7 + n * slot + 1.0, len = slot - 6.0;
    const double level = n == 0 ? 1.0 : (n == 1 ? 0.72 : 0.86);
    spans.emplace_back(start, start + len);
    QPainterPath note(QPointF(start, mid));
    for (int i = 0; i <= 120; ++i) {
      double t = i / 120.0;
      double a = noteEnvelope(t * 0.55) * level * half * (0.45 + 0.55 * std::fabs(std::sin(t * 26 + n)));
      note.lineTo(start + t * len, mid - a);
    }
    for (int i = 120; i >= 0; --i) {
      double t = i / 120.0;
      double a = noteEnvelope(t * 0.55) * level * half * (0.45 + 0.55 * std::fabs(std::sin(t * 26 + n)));
      note.lineTo(start + t * len, mid + a);
    }
    note.closeSubpath();
    p.fillPath(note, QColor(0xf4, 0xf8, 0xfa));
  }
  p.setPen(QPen(kAmber, 2.0, Qt::SolidLine, Qt::RoundCap));
  for (size_t i = 0; i + 1 < spans.size(); ++i) {
    double x = (spans[i].second + spans[i + 1].first) / 2;
    p.drawLine(QPointF(x, 9), QPointF(x, s - 9));
  }
  QPainterPath blade;  // a small saw tooth on the first cut
  double x0 = (spans[0].second + spans[1].first) / 2;
  blade.moveTo(x0 - 3, 9);
  blade.lineTo(x0 + 3, 9);
  blade.lineTo(x0, 14);
  blade.closeSubpath();
  p.fillPath(blade, kAmber);
  return img;
}

bool save(const QImage& img, const QString& folder, const char* name) {
  const QString path = folder + QLatin1Char('/') + QLatin1String(name);
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s %dx%d\n", qPrintable(path), img.width(), img.height());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  bool ok = save(fadeIcon([](double t) { return t; }), folder, "fadelinear.png");
  ok = save(fadeIcon([](double t) { return t * t; }), folder, "fadelinear2.png") && ok;
  ok = save(aboutPicture(), folder, "imagevh.png") && ok;
  ok = save(productIcon(), folder, "kerfmill_64x64.png") && ok;
  return ok ? 0 : 1;
}
