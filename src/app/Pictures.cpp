#include "app/Pictures.h"

#include <QCoreApplication>
#include <QPixmap>
#include <algorithm>
#include <vector>

// The pictures are compiled into kerfmill_gui, a static library: the
// resource's initialiser must be referenced to be linked in.
static void initPictureResources() { Q_INIT_RESOURCE(kerfmill_app); }

namespace km {

namespace {

// Every cache that holds a picture, so that the pictures can be released
// while the application object still exists (a pixmap must not outlive it).
std::vector<PictureCache*>& holdingCaches() {
  static std::vector<PictureCache*> caches;
  return caches;
}

void releaseAllPictures() {
  std::vector<PictureCache*> caches;
  caches.swap(holdingCaches());
  for (PictureCache* cache : caches) cache->release();
}

void noteHolding(PictureCache* cache) {
  static bool routineAdded = false;
  if (!routineAdded) {
    qAddPostRoutine(releaseAllPictures);
    routineAdded = true;
  }
  holdingCaches().push_back(cache);
}

void forget(PictureCache* cache) {
  auto& caches = holdingCaches();
  std::erase(caches, cache);
}

const QPixmap* cached(PictureCache& cache) { return cache.get(); }

QString resource(const char* name) {
  static bool initialised = false;
  if (!initialised) {
    initPictureResources();
    initialised = true;
  }
  return QStringLiteral(":/kerfmill/") + QLatin1String(name);
}

}  // namespace

PictureCache::PictureCache(QString path) : path_(std::move(path)) {}
PictureCache::~PictureCache() {
  if (picture_) forget(this);
}

void PictureCache::release() { picture_.reset(); }

const QPixmap* PictureCache::get() {
  if (picture_) return picture_.get();
  if (path_.isEmpty()) return nullptr;
  ++reads_;
  QPixmap picture(path_);
  if (picture.isNull()) return nullptr;
  picture_ = std::make_unique<QPixmap>(std::move(picture));
  noteHolding(this);
  return picture_.get();
}

QString ProductIconResourcePath() { return resource("kerfmill_64x64.png"); }

const QPixmap* fadelinear() {
  static PictureCache cache(resource("fadelinear.png"));
  return cached(cache);
}

const QPixmap* fadelinear2() {
  static PictureCache cache(resource("fadelinear2.png"));
  return cached(cache);
}

const QPixmap* imagevh() {
  static PictureCache cache(resource("imagevh.png"));
  return cached(cache);
}

const QPixmap* kerfmill_64x64() {
  static PictureCache cache(ProductIconResourcePath());
  return cached(cache);
}

}  // namespace km
