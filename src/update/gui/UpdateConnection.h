#pragma once
// The update window's HTTPS connection: one GET at a time, waited for on the
// user-interface thread, with the server's certificate always checked.
//
// Limits of our own: the whole request must be done within 30 seconds (a
// hard deadline, not a time without data), only https addresses are
// fetched, redirects are not followed, and a body above 1 MiB is refused.
// Two settings serve tests and private servers: "UpdateCheckCAFile" names a
// PEM file of certificates trusted in addition to the system's; the
// environment variable KERFMILL_UPDATE_DEADLINE_MS shortens the deadline
// (values from 1 to 30000; it can never lengthen it).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace km {

class UpdateConnection : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDeadlineMs = 30000;
  static constexpr qint64 kMaxBody = 1 << 20;

  // `ownerWindow` is the window that holds the connection; it is not kept
  // alive by it.
  explicit UpdateConnection(QObject* ownerWindow);
  ~UpdateConnection() override;

  // One GET of `url`, returning when the response is complete, the request
  // failed, or the deadline passed. True with the body when a response came
  // (whatever its status code); false with an empty body otherwise: no https
  // address, no connection, a certificate that does not validate, a body
  // above kMaxBody, or the deadline.
  bool Get(const QString& url, QByteArray& body);
  // The status code of the last response; 0 when the last request got none.
  int HTTPStatusCode() const { return status_; }
  // Ends every connection to the server.
  void Disconnect();

  QPointer<QObject> ownerWindow;

  // The deadline in force (kDeadlineMs unless shortened for a test).
  static int deadlineMs();

 private:
  QNetworkAccessManager* manager_;
  QPointer<QNetworkReply> reply_;
  int status_ = 0;
};

}  // namespace km
