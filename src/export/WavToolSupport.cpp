#include "export/WavToolSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace km {

FileCheck checkToolTarget(const std::string& path) {
  if (path.empty()) return FileCheck::NoPath;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FileCheck::Missing;
  if (S_ISDIR(st.st_mode)) return FileCheck::Folder;
  if (!S_ISREG(st.st_mode)) return FileCheck::NotRegular;
  if (ownerMadeUnwritable(path) || ::access(path.c_str(), W_OK) != 0) return FileCheck::Locked;
  return FileCheck::Ok;
}

bool folderWritable(const std::string& path) {
  std::string folder = folderOf(path);
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool rewriteThroughTemp(const std::string& path, FileStream& original, const ProtectedFile& session,
                        const std::function<bool(SafeFileWriter& out)>& fill) {
  struct stat st;
  if (::fstat(original.fd(), &st) != 0) return false;
  // Through a link the file itself is replaced, in its own folder.
  std::string target = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  SafeFileWriter out(target, session);
  if (!out.begin()) return false;
  if (!fill(out)) return false;
  // The writer gives the new file the old one's permission bits. The file
  // keeps its owner where the process may give it (as root); a
  // refusal leaves the new file this process's, which is no failure.
  if (::fchown(out.stream().fd(), st.st_uid, st.st_gid) != 0) {
  }
  return out.commit();
}

}  // namespace km
