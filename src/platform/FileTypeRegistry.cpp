/*
 * Holds file type records in order of registration and answers questions about them by name.
 * Dialog filters and the accept check both go through lookup, which splits the names at ";" and
 * resolves each with find. Both then rely on extensionList for extensions in one normal form,
 * lower case without leading dots.
 */
#include "platform/FileTypeRegistry.h"

#include <algorithm>
#include <cctype>

namespace km {
namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which bytes above 127 become where
  // char is signed; hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are dropped, so "a;;b;" gives "a" and "b". Blanks are not trimmed and stay part of
  // a name.
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// "*.[wW][aA][vV]": a wildcard that matches the extension in any letter case.
std::string anyCasePattern(const std::string& ext) {
  std::string p = "*.";
  for (char c : ext) {
    auto u = static_cast<unsigned char>(c);
    // Only letters get a bracket pair: "mp3" becomes "*.[mM][pP]3".
    if (std::isalpha(u)) {
      p += '[';
      p += static_cast<char>(std::tolower(u));
      p += static_cast<char>(std::toupper(u));
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

std::string patternsOf(const FileTypeRecord& r, FileTypeRegistry::Patterns patterns) {
  std::string out;
  for (const auto& ext : r.extensionList()) {
    if (!out.empty()) out += ' ';
    out += patterns == FileTypeRegistry::Patterns::AnyCase ? anyCasePattern(ext) : "*." + ext;
  }
  return out;
}

}  // namespace

std::vector<std::string> FileTypeRecord::extensionList() const {
  std::vector<std::string> out;
  // For example, ".WAV;aif;" gives "wav" and "aif"; a part made of dots alone vanishes.
  for (auto part : split(extensions, ';')) {
    while (!part.empty() && part.front() == '.') part.erase(part.begin());
    if (!part.empty()) out.push_back(lower(part));
  }
  return out;
}

FileTypeRegistry& FileTypeRegistry::instance() {
  static FileTypeRegistry registry;
  return registry;
}

void FileTypeRegistry::add(std::shared_ptr<const FileTypeRecord> record) {
  if (record) registered_.push_back(std::move(record));
}

const FileTypeRecord* FileTypeRegistry::find(const std::string& name) const {
  // Searching from the back lets the latest record of a name win, while earlier ones remain in
  // registrations(). The pointer returned does not own the record; the registry's shared_ptr keeps
  // it alive.
  for (auto it = registered_.rbegin(); it != registered_.rend(); ++it)
    if ((*it)->name == name) return it->get();
  return nullptr;
}

std::vector<const FileTypeRecord*> FileTypeRegistry::lookup(const std::string& names) const {
  std::vector<const FileTypeRecord*> out;
  for (const auto& n : split(names, ';'))
    if (const auto* r = find(n)) out.push_back(r);
  return out;
}

std::string FileTypeRegistry::dialogFilter(const std::string& names, Patterns patterns) const {
  std::vector<std::string> entries;
  std::string all;
  for (const auto* r : lookup(names)) {
    std::string pats = patternsOf(*r, patterns);
    // A type without extensions gets no entry and does not count towards the combined one.
    if (pats.empty()) continue;
    entries.push_back(r->name + " (" + pats + ")");
    all += (all.empty() ? "" : " ") + pats;
  }
  std::string out;
  // Types A (*.a) and B (*.b) give "All supported files (*.a *.b);;A (*.a);;B (*.b)"; a single
  // type stands without the combined entry.
  if (entries.size() > 1) out = "All supported files (" + all + ")";
  for (const auto& e : entries) out += (out.empty() ? "" : ";;") + e;
  return out;
}

bool FileTypeRegistry::accepts(const std::string& names, const std::string& fileName) const {
  auto slash = fileName.find_last_of('/');
  // The folder part is cut off first, so the dot in "x.wav/take" is not taken for the start of an
  // extension.
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  auto dot = base.find_last_of('.');
  // "take" and "take." have no extension and are refused, but ".wav" passes as extension "wav".
  if (dot == std::string::npos || dot + 1 >= base.size()) return false;
  std::string ext = lower(base.substr(dot + 1));
  for (const auto* r : lookup(names)) {
    auto exts = r->extensionList();
    if (std::find(exts.begin(), exts.end(), ext) != exts.end()) return true;
  }
  return false;
}

}  // namespace km
