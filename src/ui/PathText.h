#pragma once
// Paths between the session model and the controls: the session model keeps
// native paths (the file system's bytes), the controls show them decoded.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>

namespace km {

inline QString shownPath(const std::string& nativePath) {
  return QFile::decodeName(QByteArray::fromStdString(nativePath));
}

inline std::string nativePath(const QString& path) {
  return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

}  // namespace km
