#pragma once
// Catches the addresses handed to the desktop's browser: a test registers it
// with QDesktopServices::setUrlHandler(scheme, &catcher, "open"). A test
// target that uses it lists this header among its sources, for moc.

#include <QList>
#include <QObject>
#include <QUrl>

namespace km::test {

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace km::test
