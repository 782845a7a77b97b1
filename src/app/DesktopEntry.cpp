/*
 * Turns an installed application's desktop entry into a program and an argument list that open a
 * given folder. An id is looked up as a file, the file is parsed into unescaped key and value
 * pairs, and the Exec value is split into arguments before its field codes are filled in. That
 * order keeps a folder name with blanks or quotes in one argument, since nothing is split after
 * the expansion. Nothing is started here and no state is kept between calls; a step that fails
 * gives an empty result, which ends the lookup.
 */
#include "app/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace km {

namespace {

// A desktop entry is a few hundred bytes; anything far larger is no entry.
constexpr qint64 kMaxDesktopFileSize = 1 << 20;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }

// Expands the field codes inside one unquoted argument.
QString expandInside(const QString& text, const DesktopEntry& entry, const QString& folder, const QString& url) {
  QString out;
  out.reserve(text.size());
  // One pass over the template: inserted text is not scanned again, so a "%" in the folder's name
  // stays as it is. With folder "/tmp/a b", "--dir=%f" gives "--dir=/tmp/a b". A "%" at the very
  // end is copied.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('%') || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const QChar code = text[++i];
    switch (code.unicode()) {
      case '%': out += QLatin1Char('%'); break;
      case 'f':
      case 'F': out += folder; break;
      case 'u':
      case 'U': out += url; break;
      case 'c': out += entry.value(QStringLiteral("Name")); break;
      case 'k': out += entry.path; break;
      default: break;  // %i inside a word, the deprecated and the unknown codes
    }
  }
  return out;
}

bool hasFileCode(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('%')) continue;
    const QChar code = text[i + 1];
    if (code == QLatin1Char('f') || code == QLatin1Char('F') || code == QLatin1Char('u') || code == QLatin1Char('U'))
      return true;
    ++i;  // skip the code, so that "%%f" is a "%" and an "f"
  }
  return false;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
  QFile file(path);
  // The file type is checked before the open, because opening a FIFO could block.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.size() > kMaxDesktopFileSize) return std::nullopt;
  const QString text = QString::fromUtf8(file.readAll());

  DesktopEntry entry;
  entry.path = path;
  bool inGroup = false, sawGroup = false;
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    if (trimmed.startsWith(QLatin1Char('['))) {
      // Another group's header ends the reading of keys, so an Exec line in an action's group
      // cannot stand in for the main one.
      inGroup = trimmed == QLatin1String("[Desktop Entry]");
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = trimmed.left(eq).trimmed().toString();
    if (key.contains(QLatin1Char('['))) continue;  // a localised value
    if (entry.values.contains(key)) continue;      // the first one counts
    // Only the first "=" separates, so "Exec=foo --a=b" keeps "foo --a=b". Trimming comes before
    // unescaping, so a blank written as "\s" at either end survives.
    entry.values.insert(key, UnescapeDesktopValue(trimmed.mid(eq + 1).trimmed().toString()));
  }
  if (!sawGroup) return std::nullopt;
  return entry;
}

// First of two unescaping passes over an Exec value; SplitExec does the second. Inside quotes,
// "\\$" in the file becomes "\$" here and "$" there. An unknown escape keeps its backslash, and
// the next character is then copied in its own turn.
QString UnescapeDesktopValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[i + 1];
    switch (next.unicode()) {
      case 's':
        out += QLatin1Char(' ');
        ++i;
        break;
      case 'n':
        out += QLatin1Char('\n');
        ++i;
        break;
      case 't':
        out += QLatin1Char('\t');
        ++i;
        break;
      case 'r':
        out += QLatin1Char('\r');
        ++i;
        break;
      case '\\':
        out += QLatin1Char('\\');
        ++i;
        break;
      default: out += value[i]; break;  // left for the Exec quoting rules
    }
  }
  return out;
}

std::optional<QList<ExecArgument>> SplitExec(const QString& exec) {
  QList<ExecArgument> args;
  ExecArgument current;
  bool inArgument = false, inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        inQuotes = false;
      } else if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
        current.text += exec[++i];
      } else {
        current.text += c;
      }
      continue;
    }
    if (isBlank(c)) {
      if (inArgument) args.append(current);
      current = {};
      inArgument = false;
      continue;
    }
    // Set by an opening quote too, so that "" yields an empty argument. One quoted part marks the
    // whole argument as quoted.
    inArgument = true;
    if (c == QLatin1Char('"')) {
      inQuotes = true;
      current.quoted = true;
    } else {
      current.text += c;
    }
  }
  // An unclosed quote rejects the whole line rather than guessing where the argument ends.
  if (inQuotes) return std::nullopt;
  if (inArgument) args.append(current);
  if (args.isEmpty()) return std::nullopt;
  return args;
}

// The id comes without its suffix: "foo.desktop" would be looked up as "foo.desktop.desktop".
// Empty when the id is refused or no such entry is found.
QString LocateDesktopEntry(const QString& id) {
  // Only a name that stays inside the applications folders.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
  if (!pattern.match(id).hasMatch()) return {};
  return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id + QStringLiteral(".desktop"));
}

QString ResolveExecProgram(const QString& program) {
  if (program.isEmpty()) return {};
  if (program.contains(QLatin1Char('/'))) {
    // A path must be absolute: a relative one would depend on where the
    // program happens to be started.
    if (!QDir::isAbsolutePath(program)) return {};
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? QDir::cleanPath(program) : QString();
  }
  // A bare name is searched for in PATH; the result is empty when it is not there.
  return QStandardPaths::findExecutable(program);
}

// Also serves as a test of whether an entry is usable: HoleAppFolderItemAusBundleID calls it with
// the root folder and drops the arguments. A missing Type is accepted.
std::optional<ResolvedCommand> CommandForFolder(const DesktopEntry& entry, const QString& folder) {
  const QString type = entry.value(QStringLiteral("Type"));
  if (!type.isEmpty() && type != QLatin1String("Application")) return std::nullopt;
  if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")) return std::nullopt;
  const auto args = SplitExec(entry.value(QStringLiteral("Exec")));
  if (!args) return std::nullopt;

  ResolvedCommand command;
  command.program = ResolveExecProgram(args->front().text);
  if (command.program.isEmpty()) return std::nullopt;

  const QString url = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
  const QString icon = entry.value(QStringLiteral("Icon"));
  bool fileCodeSeen = false;
  for (qsizetype i = 1; i < args->size(); ++i) {
    const ExecArgument& arg = (*args)[i];
    // Quoted arguments are passed on literally, so a "%f" in one is neither expanded nor counted
    // as a place for the folder.
    if (arg.quoted) {
      command.arguments.append(arg.text);
      continue;
    }
    fileCodeSeen = fileCodeSeen || hasFileCode(arg.text);
    if (arg.text == QLatin1String("%i")) {
      if (!icon.isEmpty()) command.arguments << QStringLiteral("--icon") << icon;
      continue;
    }
    // A lone field code that expands to nothing leaves no empty argument.
    const QString expanded = expandInside(arg.text, entry, folder, url);
    if (expanded.isEmpty() && arg.text.size() == 2 && arg.text.startsWith(QLatin1Char('%'))) continue;
    command.arguments.append(expanded);
  }
  // An Exec line without a file code still gets the folder, as its last argument: "foo --new" runs
  // with "--new" and the folder.
  if (!fileCodeSeen) command.arguments.append(folder);
  return command;
}

}  // namespace km
