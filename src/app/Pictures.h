#pragma once
// The program's four fixed pictures, read from its resources on first use and
// shared for the rest of the run: every caller gets the same picture, which
// none of them owns. Each accessor returns null while its file cannot be read,
// and tries the file again on its next call.

#include <QString>
#include <memory>

class QPixmap;

namespace km {

const QPixmap* fadelinear();      // 36 x 18: the fade-type button's linear fade
const QPixmap* fadelinear2();     // 36 x 18: the fade-type button's squared fade
const QPixmap* imagevh();         // 249 x 177: the About window's picture
const QPixmap* kerfmill_64x64();  // 64 x 64: the product icon

// The resource path of the product icon (also the window icon).
QString ProductIconResourcePath();

// One picture file, read on the first call that finds it and kept from then
// on. Kept pictures are released when the application object goes.
class PictureCache {
 public:
  explicit PictureCache(QString path);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  const QPixmap* get();
  int reads() const { return reads_; }  // how often the file was read
  void release();                       // drops the kept picture (at the end of the run)

 private:
  QString path_;
  std::unique_ptr<QPixmap> picture_;
  int reads_ = 0;
};

}  // namespace km
