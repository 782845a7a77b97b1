/*
 * Builds the preview's label texts and file names from session and region values, and packs a
 * region's bytes into a WAV image in memory. The text functions only read their arguments, and
 * positionText formats its three numbers through sizeText. regionWavImage is the exception: it
 * updates frame fields of the session before it copies anything.
 */
#include "preview/core/PreviewTexts.h"

#include "export/RegionFileName.h"
#include "export/WavHeader.h"

namespace km {

QString sizeText(int64_t bytes) {
  if (bytes <= 2047) return QString::number(bytes) + QStringLiteral(" Bytes");
  // 2048 gives "2.00 kBytes"; 2097151 still falls here and rounds up to "2048.00 kBytes".
  if (bytes <= 2097151) return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 2) + QStringLiteral(" kBytes");
  return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MBytes");
}

QString positionText(const RegionByteRange& range) {
  // Each size picks its own unit: 1000 to 3000 shows "1000 Bytes", "2.93 kBytes" and "2000 Bytes".
  return QStringLiteral("Start: ") + sizeText(range.xstart) + QStringLiteral("\nEnd: ") + sizeText(range.xend) +
         QStringLiteral("\nLength: ") + sizeText(range.xend - range.xstart);
}

QString noPositionText() { return QStringLiteral("Start:\nEnd:\nLength:"); }

QString waveformCaption(const SessionModel& session) {
  if (!session.isLoaded()) return QStringLiteral("Waveform");
  return QStringLiteral("Waveform (%1 Bit, %2 Channels)").arg(session.BitDepth).arg(session.Channels);
}

QString displayedRegionName(const std::string& shortfilename, int64_t n, bool namesInUse, const std::string& names) {
  const QString file = QString::fromStdString(shortfilename);
  // "drums.wav" with region 7 and no names gives "drums_007.wav"; a file name of four characters
  // or fewer leaves just "_007.wav".
  QString name = file.size() > 4 ? file.left(file.size() - 4) : QString();
  name += QLatin1Char('_') + QString::fromStdString(formatRegionNumber(n));
  // The word made safe as "Write regions" makes it, so that the name proposed
  // for "Export region" names a file in the session's folder.
  if (namesInUse) name += QLatin1Char('_') + QString::fromStdString(sanitizeRegionWord(regionWord(names, n)));
  return name + QStringLiteral(".wav");
}

std::unique_ptr<ByteBuffer> regionWavImage(SessionModel& session, const RegionByteRange& range) {
  const int64_t length = range.xend - range.xstart;
  if (length < 1 || !session.hasBuffer() || !session.dataalsmemoryblock->contains(range.xstart, length)) return nullptr;
  // Must come before the format is filled, which reads blockalign and bytespersecond.
  session.recomputeFrameSizes();
  PcmWavFormat format;
  format.channels = session.Channels;
  format.sampleRate = session.xasamplingrate;
  format.bytesPerSecond = session.bytespersecond;
  format.blockAlign = session.blockalign;
  format.bitsPerSample = session.BitDepth;
  // For 1000 region bytes the image holds 1044 and the RIFF size is 1036. A failed allocation
  // throws std::bad_alloc, which playRange catches.
  auto image = std::make_unique<ByteBuffer>(kPcmWavHeaderSize + length);
  const auto header = pcmWavHeader(format, length, length + 36);
  image->store(0, header.data(), kPcmWavHeaderSize);
  image->store(kPcmWavHeaderSize, session.dataalsmemoryblock->data() + range.xstart, length);
  return image;
}

}  // namespace km
