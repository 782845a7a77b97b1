#pragma once
// A typed key as the one-character text that the key handlers take: the
// arrow keys as the characters 28 (left), 29 (right), 30 (up) and 31 (down),
// every other key as the text it types (empty for keys that type nothing).

#include <QKeyEvent>
#include <QString>

namespace km {

inline QString keyText(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    default: return event.text();
  }
}

inline bool isArrowKey(const QKeyEvent& event) {
  const int k = event.key();
  return k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
}

}  // namespace km
