/*
 * Empties the session, releasing a buffer of kParallelRelease bytes or more through a temporary
 * worker pool before an empty one replaces it.
 */
#include "session/SessionModel.h"

#include "platform/WorkerPool.h"

namespace km {

void SessionModel::closeSession() {
  if (dataalsmemoryblock && dataalsmemoryblock->size() >= ByteBuffer::kParallelRelease) {
    WorkerPool pool;
    dataalsmemoryblock->release(pool);
  }
  setBuffer(std::make_unique<ByteBuffer>());
  schonexportiert = false;
  longfilename.clear();
  shortfilename.clear();
  sessionFileHeld.reset();
}

}  // namespace km
