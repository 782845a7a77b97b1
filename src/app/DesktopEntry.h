#pragma once
// Reading a desktop entry file (the [Desktop Entry] group of a .desktop file)
// and turning its Exec line into a program and arguments, by the quoting
// rules of desktop entries and without a shell.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace km {

struct DesktopEntry {
  QString path;                    // the .desktop file
  QHash<QString, QString> values;  // unlocalised keys of [Desktop Entry], escapes undone

  QString value(const QString& key) const { return values.value(key); }
  // Reads `path`; nullopt when it cannot be read or has no [Desktop Entry].
  static std::optional<DesktopEntry> read(const QString& path);
};

// The arguments of an Exec value (its string escapes already undone): split
// at blanks, double-quoted arguments kept whole with \" \` \$ \\ undone.
// Each argument notes whether it was quoted, since field codes are only
// expanded outside quotes. nullopt for an unterminated quote or an empty line.
struct ExecArgument {
  QString text;
  bool quoted = false;
};
std::optional<QList<ExecArgument>> SplitExec(const QString& exec);

// Undoes the string escapes of a desktop entry value: \s \n \t \r \\ .
QString UnescapeDesktopValue(const QString& value);

// The program and arguments that open `folder` with the application of
// `entry`: the Exec line split, its program found (an absolute path or a name
// on PATH, executable in both cases), and its field codes expanded: %f %F
// give the folder, %u %U its file:// address, %i the icon, %c the name, %k the
// entry's path, %% a "%"; other codes are dropped. When the line has no file
// code, the folder is added as the last argument. nullopt when the entry is
// no application, is hidden, or its program cannot be found.
struct ResolvedCommand {
  QString program;
  QStringList arguments;
};
std::optional<ResolvedCommand> CommandForFolder(const DesktopEntry& entry, const QString& folder);

// The desktop entry file of the application id `id` (letters, digits, ".",
// "-" and "_", no leading dot) in the XDG applications folders: the first one
// found, which hides any later one of the same id. Empty when there is none
// or `id` is no such id.
QString LocateDesktopEntry(const QString& id);

// The program named by the Exec line's first argument, as an absolute path,
// or empty when it is not an executable file.
QString ResolveExecProgram(const QString& program);

}  // namespace km
