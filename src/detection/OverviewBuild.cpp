#include "detection/OverviewBuild.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "detection/OverviewKernels.h"
#include "platform/FaultHook.h"
#include "platform/WorkerPool.h"

namespace km {
namespace {

// The pass visits H = 0, f, 2f, ... while H <= Size (f the frame size); visit
// number v (from 1) reads the frame at H = (v - 1) f. Rather than testing the
// progress counter and computing the cell for every frame, it walks runs of
// whole frames that fall into the same cell and reads each run with one tight
// min/max loop. Because the cell index trunc(H * q) never decreases with H,
// that gives exactly the cells, values, fills and peak of the frame-by-frame
// rule; progress reports come at the same visits (700001, 1402002, ...) with
// the same offsets, and the cancel flag is looked at before the first frame
// and after each report: it can only change while a report lets the event
// loop run.
class Builder {
 public:
  Builder(const uint8_t* bytes, int64_t size, int64_t bitDepth, int64_t channels, int64_t frameBytes,
          int64_t sampleBytes, int64_t lastCell, double height, double grafikOversampling, OverviewBuffers& buffers)
      : p_(bytes),
        size_(size),
        bitDepth_(bitDepth),
        channels_(channels),
        fb_(frameBytes),
        sb_(sampleBytes),
        u_(lastCell),
        height_(height),
        go_(grafikOversampling),
        max_(buffers.GrafikPufferMax.data()),
        min_(buffers.GrafikPufferMin.data()) {
    q_ = static_cast<double>(u_) / static_cast<double>(size_);
    divisor_ = bitDepth == 8 ? 128.5 : bitDepth == 16 ? 32768.5 : 8388608.5;
    fullFrames_ = size_ / fb_;
  }

  // Frame visits of the pass: every whole frame and the final one at
  // H = fullFrames * f, which holds a trailing partial frame or nothing.
  int64_t visits() const { return fullFrames_ + 1; }

  // Reads the frames with indexes [first, last) (visit numbers first+1 .. last).
  void frames(int64_t first, int64_t last) {
    faultPoint(FaultPoint::OverviewShare);
    const int64_t wholeEnd = std::min(last, fullFrames_);
    while (first < wholeEnd) first = run(first, wholeEnd);
    if (last > fullFrames_) finalVisit();
  }

  double peak() const { return peak_; }

  // The first frame index in [frame, limit) that begins a cell, or limit.
  int64_t cellStartFrom(int64_t frame, int64_t limit) const {
    if (frame <= 0 || frame >= limit) return std::min(std::max<int64_t>(frame, 0), limit);
    return runEnd(frame - 1, cellOfFrame(frame - 1), limit);
  }

 private:
  int64_t cellAt(int64_t h) const {
    const int64_t c = static_cast<int64_t>(static_cast<double>(h) * q_);
    return std::min(c, u_);  // never above U; for real sizes trunc(H * q) < U anyway
  }
  int64_t cellOfFrame(int64_t f) const { return cellAt(f * fb_); }
  // The next-frame cell of the frame at h, set back to the frame's own cell
  // when it lies beyond U.
  int64_t nextCell(int64_t h, int64_t k) const {
    const int64_t l = static_cast<int64_t>(static_cast<double>(h + fb_) * q_);
    return l > u_ ? k : l;
  }

  // First frame index in (first, limit] whose cell is above `cell`, or limit.
  int64_t runEnd(int64_t first, int64_t cell, int64_t limit) const {
    const double cellsPerFrame = static_cast<double>(fb_) * q_;
    double guess = std::ceil(static_cast<double>(cell + 1) / cellsPerFrame);
    int64_t e = guess >= static_cast<double>(limit) ? limit : static_cast<int64_t>(guess);
    e = std::clamp<int64_t>(e, first + 1, limit);
    // The guess is off by a frame or two at most; a binary search covers the rest.
    for (int tries = 0; tries < 4; ++tries) {
      const bool afterOk = e == limit || cellOfFrame(e) > cell;
      const bool beforeOk = e - 1 == first || cellOfFrame(e - 1) == cell;
      if (afterOk && beforeOk) return e;
      if (!beforeOk) --e;
      else ++e;
    }
    int64_t lo = first + 1, hi = limit;  // answer in [lo, hi]
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (cellOfFrame(mid) > cell) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }

  // Whole frames [first, ...) of one cell, up to `limit`; returns the next frame.
  int64_t run(int64_t first, int64_t limit) {
    const int64_t k = cellOfFrame(first);
    const int64_t end = runEnd(first, k, limit);
    const uint8_t* at = p_ + first * fb_;
    const int64_t samples = (end - first) * channels_;
    detail::SampleSpan span{};
    double lo = 0, hi = 0;
    switch (bitDepth_) {
      case 8:
        span = detail::spanU8(at, samples);
        lo = static_cast<double>(span.lo) - 128.5;
        hi = static_cast<double>(span.hi) - 128.5;
        break;
      case 16:
        span = detail::spanI16(at, samples);
        lo = span.lo;
        hi = span.hi;
        break;
      default:
        span = detail::spanI24(at, samples);
        lo = span.lo;
        hi = span.hi;
        break;
    }
    take(k, lo);
    if (hi != lo) take(k, hi);
    // Only the run's last frame can have a next-frame cell other than k.
    afterFrame(k, nextCell((end - 1) * fb_, k));
    return end;
  }

  // The visit at H = fullFrames * f: the samples of a trailing partial frame
  // that lie wholly inside the buffer, or none.
  void finalVisit() {
    const int64_t h = fullFrames_ * fb_;
    bool used = false;
    int64_t k = 0;
    for (int64_t ch = 0; ch < channels_; ++ch) {
      const int64_t at = h + ch * sb_;
      if (at + sb_ > size_) break;
      if (!used) k = cellAt(h);
      used = true;
      const uint8_t* b = p_ + at;
      take(k, bitDepth_ == 8 ? static_cast<double>(b[0]) - 128.5 : bitDepth_ == 16 ? loadI16(b) : loadI24(b));
    }
    if (used) {
      afterFrame(k, nextCell(h, k));
    } else {
      fill();  // repeats the previous fill, without effect
    }
  }

  // One sample value s in cell k, scaled as (s / D) * height * GrafikOversampling.
  void take(int64_t k, double s) {
    const double v = s / divisor_ * height_ * go_;
    if (s < 0) {
      if (-s > peak_) peak_ = -s;
      if (v < min_[k]) min_[k] = v;
    } else {
      if (s > peak_) peak_ = s;
      if (v > max_[k]) max_[k] = v;
    }
  }

  void afterFrame(int64_t k, int64_t l) {
    lastCell_ = k;
    nextFrameCell_ = l;
    fill();
  }

  // Cells between the last cell written and its next-frame cell take that cell's values.
  void fill() {
    if (nextFrameCell_ - lastCell_ < 2) return;
    const int64_t stop = std::min(nextFrameCell_ - 1, u_);
    for (int64_t n = lastCell_ + 1; n <= stop; ++n) {
      min_[n] = min_[lastCell_];
      max_[n] = max_[lastCell_];
    }
  }

  const uint8_t* p_;
  int64_t size_, bitDepth_, channels_, fb_, sb_, u_;
  double height_, go_;
  double* max_;
  double* min_;
  double q_ = 0, divisor_ = 1;
  int64_t fullFrames_ = 0;
  double peak_ = 0;
  int64_t lastCell_ = 0;       // I: the cell of the last sample used
  int64_t nextFrameCell_ = 0;  // J: the next-frame cell of that sample's frame
};

// The frame-by-frame build, on this thread: reports at the visits 700001,
// 1402002 ..., the cancel flag looked at before the first frame and after
// each report. Returns the peak.
double buildInOrder(Builder& builder, int64_t size, int64_t frameBytes, Progress& progress) {
  const int64_t visits = builder.visits();
  int64_t frame = 0;                              // index of the next frame visit (visit number frame + 1)
  int64_t nextReport = kOverviewVisitsPerReport;  // frame index of the next report
  bool cancelled = progress.abbrechengeklickt();
  while (!cancelled && frame < visits) {
    if (frame == nextReport) {
      progress.VerlaufDerArbeit(size, frame * frameBytes);
      builder.frames(frame, frame + 1);
      ++frame;
      nextReport += kOverviewVisitsPerReport + 1;
      cancelled = progress.abbrechengeklickt();
      continue;
    }
    const int64_t end = std::min(visits, nextReport);
    builder.frames(frame, end);
    frame = end;
  }
  return builder.peak();
}

// The same build with worker threads. The frames are cut into shares at cell
// starts, so that no cell is built by two threads; each share has a builder
// of its own, all writing into the same overview arrays. Cells that a share
// skips lie before the next share's first cell and are filled by the share
// itself, so the arrays come out as one builder makes them, and the peak is
// the largest of the shares' peaks. The progress reports come from this
// thread, in order, each once the frames up to its visit are built, with the
// cancel flag looked at after each. A Cancel at the report of frame R must
// leave what the build in order leaves: the frames up to R and no more. The
// shares under way then finish, the arrays are cleared, and frames 0 .. R are
// built again, which costs at most one more pass.
class ParallelBuild {
 public:
  ParallelBuild(const Builder& prototype, OverviewBuffers& buffers, int threads)
      : prototype_(prototype), buffers_(buffers), pool_(threads) {}

  double run(int64_t size, int64_t frameBytes, Progress& progress) {
    const int64_t visits = prototype_.visits();
    if (progress.abbrechengeklickt()) return 0;
    plan(visits, size);
    std::vector<int64_t> numbers(shares_.size());
    size_t handed = 0, done = 0;
    int64_t built = 0;  // frames [0, built) are built
    int64_t nextReport = kOverviewVisitsPerReport;
    while (done < shares_.size()) {
      while (done < handed && pool_.finished(numbers[done])) built = shares_[done++].last;
      while (nextReport < visits && nextReport < built) {
        progress.VerlaufDerArbeit(size, nextReport * frameBytes);
        if (progress.abbrechengeklickt()) return rebuildUpTo(nextReport + 1, size);
        nextReport += kOverviewVisitsPerReport + 1;
      }
      if (handed < shares_.size()) {
        Share& share = shares_[handed];
        numbers[handed++] = pool_.run([&share] { share.builder.frames(share.first, share.last); });
      } else if (done < handed) {
        pool_.waitFor(numbers[done]);
      }
    }
    pool_.wait();  // every share has ended: this only throws what one let out
    return peak();
  }

 private:
  struct Share {
    int64_t first, last;
    Builder builder;
  };

  // Shares of 16 MiB, or one per thread for a smaller session (at least
  // 64 KiB each), each starting at the first frame of a cell. Small shares
  // keep the reports coming steadily and a Cancel waiting briefly.
  void plan(int64_t limit, int64_t bytes) {
    shares_.clear();
    const int64_t threads = pool_.threads();
    const int64_t shareBytes =
        std::max<int64_t>(int64_t(64) << 10, std::min<int64_t>(int64_t(16) << 20, bytes / threads));
    const int64_t count = std::max<int64_t>(1, std::min<int64_t>(limit, bytes / shareBytes));
    int64_t from = 0;
    for (int64_t j = 1; j <= count && from < limit; ++j) {
      const int64_t to = j == count ? limit : std::max(from, prototype_.cellStartFrom(limit / count * j, limit));
      if (to > from) shares_.push_back({from, to, prototype_});
      from = to;
    }
  }

  double rebuildUpTo(int64_t limit, int64_t bytes) {
    pool_.wait();
    std::fill(buffers_.GrafikPufferMax.begin(), buffers_.GrafikPufferMax.end(), 0.0);
    std::fill(buffers_.GrafikPufferMin.begin(), buffers_.GrafikPufferMin.end(), 0.0);
    plan(limit, bytes);
    for (Share& share : shares_) pool_.run([&share] { share.builder.frames(share.first, share.last); });
    pool_.wait();
    return peak();
  }

  double peak() const {
    double peak = 0;
    for (const Share& share : shares_) peak = std::max(peak, share.builder.peak());
    return peak;
  }

  const Builder& prototype_;
  OverviewBuffers& buffers_;
  std::vector<Share> shares_;  // before the pool: it outlives the tasks that use it
  WorkerPool pool_;
};

}  // namespace

void FuelleGrafikPuffer(ZoomGeometry& geometry, SessionModel& session, OverviewBuffers& buffers, Progress& progress) {
  progress.setAbbrechengeklickt(false);
  if (!geometry.hasPicture() || !session.hasBuffer()) return;
  GrafikLoeschen(geometry);

  const int64_t lastCell = geometry.lastCellOfBuild();
  buffers.GrafikPufferMax.assign(static_cast<size_t>(lastCell + 1), 0.0);
  buffers.GrafikPufferMin.assign(static_cast<size_t>(lastCell + 1), 0.0);

  const ByteBuffer& block = *session.dataalsmemoryblock;
  const int64_t size = block.size();
  ProgressScope operation(progress);
  operation.showCancel();

  const int64_t bitDepth = session.BitDepth;
  const int64_t frameBytes = static_cast<int64_t>(static_cast<double>(bitDepth * session.Channels) * 0.125);
  const int64_t sampleBytes = static_cast<int64_t>(static_cast<double>(bitDepth) * 0.125);
  session.LautestesSampleInSession = 0;

  // A frame size of 0 (no channels) would never advance; the reader refuses
  // such a format, and the build reads nothing from it.
  if ((bitDepth == 24 || bitDepth == 16 || bitDepth == 8) && frameBytes > 0) {
    progress.StatusText(kOverviewStatus);
    if (size > 0) {
      Builder builder(block.data(), size, bitDepth, session.Channels, frameBytes, sampleBytes, lastCell,
                      static_cast<double>(geometry.drawingpicture.height()),
                      static_cast<double>(geometry.GrafikOversampling), buffers);
      // Sessions below 1 MiB are built on this thread alone.
      const int threads = size >= (int64_t(1) << 20) ? workerThreadCount() : 1;
      if (threads > 1) {
        session.LautestesSampleInSession = ParallelBuild(builder, buffers, threads).run(size, frameBytes, progress);
      } else {
        session.LautestesSampleInSession = buildInOrder(builder, size, frameBytes, progress);
      }
    }
    // An empty buffer: the one visit at H = 0 reads nothing.
  }

  operation.hideCancel();
  progress.StatusText("");
  operation.hideProgressBar();
}

}  // namespace km
