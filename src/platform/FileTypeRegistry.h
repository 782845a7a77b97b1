#pragma once
// The program's registry of document file types. Dialog filters, drop checks
// and file creation name a type, or several joined by ";" without blanks.
// Extensions match without regard to letter case or a leading dot.

#include <memory>
#include <string>
#include <vector>

namespace km {

struct FileTypeRecord {
  std::string name;
  std::string extensions;  // as set: several joined by ";", with or without leading dots
  std::string macType;
  std::string macCreator;
  std::string mimeType;
  bool imported = false;
  std::string conformsTo;
  std::string uti;

  // The extensions without leading dots, in lower case.
  std::vector<std::string> extensionList() const;
};

class FileTypeRegistry {
 public:
  static FileTypeRegistry& instance();

  // Registers a record under its name; a later record of the same name replaces
  // the lookup of the earlier one.
  void add(std::shared_ptr<const FileTypeRecord> record);
  const FileTypeRecord* find(const std::string& name) const;
  // The registered types named in `names` ("a;b"), in that order; unknown names are skipped.
  std::vector<const FileTypeRecord*> lookup(const std::string& names) const;

  // How a dialog filter spells its patterns.
  enum class Patterns {
    AnyCase,   // "*.[wW][aA][vV]": matches any letter case in every file dialog
    Readable,  // "*.wav": for Qt's own dialog, which matches without regard to case
  };
  // An open/save dialog filter in the form "name (*.ext ...);;name2 (...)", with a
  // leading entry for all of them when several types are named. Empty when no
  // named type is registered.
  std::string dialogFilter(const std::string& names, Patterns patterns = Patterns::AnyCase) const;
  // True when the file name's extension belongs to one of the named types.
  bool accepts(const std::string& names, const std::string& fileName) const;

  // How many registrations were made, in order (for start-up checks).
  const std::vector<std::shared_ptr<const FileTypeRecord>>& registrations() const { return registered_; }
  void clearForTesting() { registered_.clear(); }

 private:
  std::vector<std::shared_ptr<const FileTypeRecord>> registered_;
};

}  // namespace km
