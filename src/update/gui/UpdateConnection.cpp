/*
 * Fetches one https address while a local event loop keeps the window alive. Get checks the
 * address, starts the request and waits until the reply finishes; the handlers for headers, data
 * and deadline share one `refused` flag and end the wait by aborting the reply. The status code
 * and the body are handed out only after a response that arrived in full and within the limits.
 */
#include "update/gui/UpdateConnection.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "app/App.h"

namespace km {

namespace {

// A response arrived when the reply carries a status code and failed, if at
// all, only by the server's answer (4xx and 5xx), not on the way.
bool responseArrived(const QNetworkReply& reply) {
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  // Qt reports a 404 as an error although its page came through, so the two server ranges count as
  // arrived. A connection lost in mid-body has a status code too, but its error lies outside them.
  const int error = reply.error();
  return error == QNetworkReply::NoError ||
         (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

// Without a QObject parent the connection must be deleted by its holder; the manager is its child
// and goes with it.
UpdateConnection::UpdateConnection(QObject* owner)
    : QObject(nullptr), ownerWindow(owner), manager_(new QNetworkAccessManager(this)) {}

UpdateConnection::~UpdateConnection() { Disconnect(); }

int UpdateConnection::deadlineMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("KERFMILL_UPDATE_DEADLINE_MS", &ok);
  return ok && ms >= 1 && ms <= kDeadlineMs ? ms : kDeadlineMs;
}

bool UpdateConnection::Get(const QString& url, QByteArray& body) {
  status_ = 0;
  body.clear();
  const QUrl address(url, QUrl::StrictMode);
  if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) return false;

  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // A copy of the default configuration: the extra certificates hold for this request only.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString caFile = AppInstance().LoadKeyUserDefaults(QStringLiteral("UpdateCheckCAFile")).trimmed();
  if (!caFile.isEmpty()) {
    const QList<QSslCertificate> extra =
        QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (!extra.isEmpty()) ssl.addCaCertificates(extra);
  }
  request.setSslConfiguration(ssl);

  QNetworkReply* reply = manager_->get(request);
  reply_ = reply;
  QByteArray data;
  bool refused = false;  // too large, or too late
  QEventLoop loop;
  const auto refuse = [&] {
    if (refused) return;
    // Set before abort(), whose signals can come back into these handlers at once.
    refused = true;
    reply->abort();
  };
  const auto take = [&] {
    if (refused) return;
    // Asks for at most one byte more than still fits, which is enough to notice a body that is too
    // large without storing it.
    data += reply->read(kMaxBody + 1 - data.size());
    if (data.size() > kMaxBody) refuse();
  };
  connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    bool known = false;
    const qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > kMaxBody) refuse();
  });
  connect(reply, &QNetworkReply::readyRead, &loop, take);
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  connect(&deadline, &QTimer::timeout, &loop, refuse);
  deadline.start(deadlineMs());
  // A reply that is already finished sends no further signal to end the loop.
  if (!reply->isFinished()) loop.exec();
  deadline.stop();
  take();

  const bool arrived = !refused && responseArrived(*reply);
  if (arrived) {
    status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    body = std::move(data);
  }
  reply->deleteLater();
  return arrived;
}

void UpdateConnection::Disconnect() {
  // Aborting during a wait also ends Get, which then returns false.
  if (reply_ && !reply_->isFinished()) reply_->abort();
  manager_->clearConnectionCache();
}

}  // namespace km
