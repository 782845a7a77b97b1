// Writes what the core's byte layer produces into one folder, so that two
// builds can be compared file for file (scripts/compare-outputs.sh): for PCM
// at 8, 16, 20 and 24 bits, mono and stereo,
//  - the reader: the decoded session buffer of a WAV and of an AIFF file, and
//    of the WAV read with "Stereo>Mono" and "24>16 bit" ticked;
//  - the conversions (stereo to mono, 24 to 16 bit) and the normaliser in
//    memory, after the overview build has measured the peak;
//  - the region writer: three spans of the session with no fade and with
//    linear and steep fades of several lengths (typed as text, as the fields
//    hold them), and numbered regions named from a names list;
//  - the WAV tools: the fade tool, the chunk filter (both orders), the
//    truncate tool and the in-file normaliser;
// and results.txt, one line for every call with what it returned.
// Uses only headers that every revision to be compared has. Not a test and
// not a benchmark: nothing runs it but the comparison script.
//
//   output_dump OUTDIR      (OUTDIR must not exist yet)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if __has_include("detection/OverviewBuffers.h")
#include "detection/OverviewBuffers.h"
#else
#include "detection/RegionList.h"
#endif
#include "detection/OverviewBuild.h"
#include "detection/ZoomGeometry.h"
#include "export/FadeTool.h"
#include "export/RegionWriter.h"
#include "export/WavTools.h"
#include "platform/Progress.h"
#include "session/Conversions.h"
#include "session/Normalize.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kRate = 8000;
constexpr int64_t kFrames = 40000;  // 5 s

std::ofstream results;

void note(const std::string& line) { results << line << '\n'; }

void putLE(Bytes& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBE(Bytes& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putId(Bytes& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeBuffer(const fs::path& path, const km::SessionModel& m) {
  Bytes bytes;
  if (m.dataalsmemoryblock) bytes.assign(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + m.bufferSize());
  writeFile(path, bytes);
}

std::string formatOf(const km::SessionModel& m) {
  char text[200];
  std::snprintf(text, sizeof text,
                "bits %lld channels %lld rate %lld blockalign %lld bytespersecond %lld 20bit %d "
                "size %lld peak %.17g converted %d",
                static_cast<long long>(m.BitDepth), static_cast<long long>(m.Channels),
                static_cast<long long>(m.xasamplingrate), static_cast<long long>(m.blockalign),
                static_cast<long long>(m.bytespersecond), m.is20bitfile ? 1 : 0, static_cast<long long>(m.bufferSize()),
                m.LautestesSampleInSession, m.convertiondone ? 1 : 0);
  return text;
}

// Notes with silence between: a decaying tone with a little noise on it, at
// full scale minus a few steps for the first note (so that clipping shows),
// and soft for the others. Whole numbers of the sample range of `bits`.
std::vector<int64_t> signal(int bits, int channels) {
  const int64_t full = int64_t{1} << (bits - 1);
  std::vector<int64_t> out;
  out.reserve(static_cast<size_t>(kFrames * channels));
  uint32_t noise = 12345u + static_cast<uint32_t>(bits * 7 + channels);
  const int64_t notes[][3] = {{2000, 9000, 98}, {13000, 19000, 40}, {24000, 24900, 70}, {30000, 38000, 12}};
  for (int64_t f = 0; f < kFrames; ++f) {
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1103515245u + 12345u;
      int64_t v = 0;
      for (const auto& n : notes) {
        if (f < n[0] || f >= n[1]) continue;
        const int64_t t = f - n[0], len = n[1] - n[0];
        const int64_t period = 40 + 9 * c;
        const int64_t saw = (t % period) * 2 - period;  // -period .. period-2
        const int64_t amp = (full - 3) * n[2] / 100 * (len - t) / len;
        v = amp * saw / period + static_cast<int64_t>((noise >> 16) % 7) - 3;
      }
      if (v > full - 1) v = full - 1;
      if (v < -full) v = -full;
      out.push_back(v);
    }
  }
  return out;
}

// The bytes of one sample in WAV order; 20-bit samples sit in the top 20 bits
// of 3 bytes; 8-bit samples are unsigned.
void putWavSample(Bytes& out, int bits, int64_t v) {
  if (bits == 8) out.push_back(static_cast<uint8_t>(v + 128));
  else if (bits == 16) putLE(out, static_cast<uint64_t>(v), 2);
  else if (bits == 20) putLE(out, static_cast<uint64_t>(v * 16), 3);
  else putLE(out, static_cast<uint64_t>(v), 3);
}

int containerBytes(int bits) { return bits == 8 ? 1 : bits == 16 ? 2 : 3; }

Bytes fmtChunk(int bits, int channels) {
  Bytes out;
  putId(out, "fmt ");
  putLE(out, 16, 4);
  putLE(out, 1, 2);
  putLE(out, static_cast<uint64_t>(channels), 2);
  putLE(out, static_cast<uint64_t>(kRate), 4);
  putLE(out, static_cast<uint64_t>(kRate * channels * containerBytes(bits)), 4);
  putLE(out, static_cast<uint64_t>(channels * containerBytes(bits)), 2);
  putLE(out, static_cast<uint64_t>(bits), 2);
  return out;
}

Bytes chunk(const char* id, const Bytes& payload) {
  Bytes out;
  putId(out, id);
  putLE(out, payload.size(), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() & 1) out.push_back(0);
  return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  putId(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out;
  putId(out, "RIFF");
  putLE(out, body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes wavData(int bits, const std::vector<int64_t>& samples) {
  Bytes data;
  for (int64_t v : samples) putWavSample(data, bits, v);
  return data;
}

Bytes wavFile(int bits, int channels, const std::vector<int64_t>& samples) {
  return riff({fmtChunk(bits, channels), chunk("data", wavData(bits, samples))});
}

// A sampler's WAV file: chunks that samplers do not read around the data, a
// sampler chunk with two loops, an instrument and a loop-info chunk.
Bytes samplerWavFile(int bits, int channels, const std::vector<int64_t>& samples) {
  Bytes smpl;
  for (uint64_t v : {0u, 0u, 125000u, 60u, 0u, 0u, 0u}) putLE(smpl, v, 4);
  putLE(smpl, 2, 4);  // loops
  putLE(smpl, 0, 4);  // sampler data
  for (uint64_t loop : {0u, 1u}) {
    putLE(smpl, loop, 4);                 // cue id
    putLE(smpl, 0, 4);                    // type
    putLE(smpl, 3000 + 1000 * loop, 4);   // start frame
    putLE(smpl, 20000 + 7001 * loop, 4);  // end frame
    putLE(smpl, 0, 4);                    // fraction
    putLE(smpl, 0, 4);                    // play count
  }
  const Bytes inst = {60, 0, 0, 127, 0, 127, 1};  // odd size: a pad byte follows
  Bytes acid(24, 0);
  acid[0] = 1;
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 0, 0};
  return riff({chunk("LIST", list), fmtChunk(bits, channels), chunk("junk", Bytes(13, 0xAB)),
               chunk("data", wavData(bits, samples)), chunk("smpl", smpl), chunk("inst", inst), chunk("acid", acid)});
}

// The sample rate as an 80-bit extended number (whole rates only).
Bytes extended80(uint64_t rate) {
  int exponent = 63;
  uint64_t mantissa = rate;
  while (!(mantissa & (uint64_t{1} << 63))) {
    mantissa <<= 1;
    --exponent;
  }
  Bytes out;
  putBE(out, static_cast<uint64_t>(16383 + exponent), 2);
  putBE(out, mantissa, 8);
  return out;
}

Bytes aiffFile(int bits, int channels, const std::vector<int64_t>& samples) {
  Bytes comm;
  putBE(comm, static_cast<uint64_t>(channels), 2);
  putBE(comm, static_cast<uint64_t>(samples.size() / static_cast<size_t>(channels)), 4);
  putBE(comm, static_cast<uint64_t>(bits), 2);
  const Bytes rate = extended80(kRate);
  comm.insert(comm.end(), rate.begin(), rate.end());
  Bytes ssnd;
  putBE(ssnd, 0, 4);
  putBE(ssnd, 0, 4);
  for (int64_t v : samples) {
    if (bits == 8) ssnd.push_back(static_cast<uint8_t>(v));
    else if (bits == 16) putBE(ssnd, static_cast<uint64_t>(v), 2);
    else if (bits == 20) putBE(ssnd, static_cast<uint64_t>(v * 16), 3);
    else putBE(ssnd, static_cast<uint64_t>(v), 3);
  }
  Bytes body;
  putId(body, "AIFF");
  auto add = [&body](const char* id, const Bytes& payload) {
    putId(body, id);
    putBE(body, payload.size(), 4);
    body.insert(body.end(), payload.begin(), payload.end());
    if (payload.size() & 1) body.push_back(0);
  };
  add("COMM", comm);
  add("SSND", ssnd);
  Bytes out;
  putId(out, "FORM");
  putBE(out, body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool readSession(const fs::path& path, km::SessionModel& m, bool toMono = false, bool to16 = false) {
  km::NullProgress progress;
  km::SessionReadInputs inputs;
  inputs.pathField = path.string();
  inputs.handleAiff = true;
  inputs.stereoToMono = toMono;
  inputs.to16Bit = to16;
  const km::SessionReadResult r = km::Einlesen_FuellePuffer(path.string(), m, progress, inputs);
  note("read " + path.filename().string() + (toMono ? " mono" : "") + (to16 ? " 16" : "") + ": ok " +
       std::to_string(r.ok) + " message \"" + r.message + "\" " + formatOf(m));
  return r.ok;
}

// The overview build, which measures the peak level (and so gates the normaliser).
void measurePeak(km::SessionModel& m) {
  km::NullProgress progress;
  km::ZoomGeometry zoom;
  km::OverviewBuffers overview;
  km::ZoomEinstellungen(zoom, false);
  km::FuelleGrafikPuffer(zoom, m, overview, progress);
}

std::string status(const km::WriteResult& r) {
  const char* s = r.written() ? "written" : r.failed() ? "failed" : "not written";
  return std::string(s) + " " + fs::path(r.path).filename().string() + " \"" + r.message + "\"";
}

struct Fade {
  const char* name;
  km::FadeSettings settings;
};

void dumpFormat(const fs::path& out, int bits, int channels) {
  const std::string tag = std::to_string(bits) + "bit-" + (channels == 1 ? "mono" : "stereo");
  const fs::path dir = out / tag;
  fs::create_directories(dir);
  const std::vector<int64_t> samples = signal(bits, channels);
  const fs::path wav = dir / "take.wav", aiff = dir / "take.aif";
  writeFile(wav, wavFile(bits, channels, samples));
  writeFile(aiff, aiffFile(bits, channels, samples));
  km::NullProgress progress;

  // The reader.
  km::SessionModel m;
  if (!readSession(wav, m)) return;
  writeBuffer(dir / "read-wav.raw", m);
  {
    km::SessionModel a;
    if (readSession(aiff, a)) writeBuffer(dir / "read-aiff.raw", a);
  }
  if (channels == 2) {
    km::SessionModel c;
    if (readSession(wav, c, true, false)) writeBuffer(dir / "read-wav-stereo-to-mono.raw", c);
  }
  if (bits >= 20) {
    km::SessionModel c;
    if (readSession(wav, c, false, true)) writeBuffer(dir / "read-wav-24-to-16.raw", c);
  }

  // The conversions and the normaliser, in memory.
  if (channels == 2) {
    km::SessionModel c;
    readSession(wav, c);
    km::stereotomono(c, progress);
    note(tag + " stereotomono: " + formatOf(c));
    writeBuffer(dir / "stereotomono.raw", c);
  }
  if (bits >= 20) {
    km::SessionModel c;
    readSession(wav, c);
    km::convert24to16bit(c, progress);
    note(tag + " convert24to16bit: " + formatOf(c));
    writeBuffer(dir / "convert24to16bit.raw", c);
  }
  {
    km::SessionModel c;
    readSession(wav, c);
    measurePeak(c);
    const auto caption = km::beschriftenormalizeknopf(c);
    const bool ok = km::NormalizeInMemory(c, progress);
    note(tag + " NormalizeInMemory: " + std::to_string(ok) + " caption before \"" +
         (caption ? caption->caption : std::string("<none>")) + "\" " + formatOf(c));
    writeBuffer(dir / "normalized.raw", c);
  }

  // The region writer: spans in frames, fades as the fields hold them.
  const int64_t frame = m.frameBytes();
  const int64_t spans[][2] = {{2000, 9000}, {12999, 19001}, {24000, 24900}, {0, kFrames}, {39990, 40100}};
  const Fade fades[] = {
      {"none", {false, "100", "100", false}},        {"linear", {true, "100", "250", false}},
      {"linear-long", {true, "1e9", "5000", false}}, {"linear-text", {true, "12abc", " 7.9", false}},
      {"steep", {true, "300", "800", true}},         {"steep-odd", {true, "0.5", "-3", true}},
  };
  const int64_t field = m.is20bitfile ? 20 : m.BitDepth;
  int k = 0;
  for (const auto& span : spans) {
    ++k;
    for (const Fade& fade : fades) {
      const fs::path region = dir / ("region" + std::to_string(k) + "-" + fade.name + ".wav");
      const km::WriteResult r =
          km::writeRegionFile(m, span[0] * frame, span[1] * frame, region.string(), field, fade.settings);
      note(tag + " writeRegionFile " + region.filename().string() + ": " + status(r));
    }
  }

  // Numbered regions, named from a names list, next to the session file.
  km::ExportInputs inputs;
  inputs.SampleCDNames = "Kick Snare/Hat .hidden C#3";
  inputs.namesInUse = true;
  inputs.fade = fades[4].settings;
  for (int64_t n = 1; n <= 4; ++n) {
    const km::WriteResult r = km::WriteWavRegion(m, inputs, spans[n - 1][0] * frame, spans[n - 1][1] * frame, n);
    note(tag + " WriteWavRegion " + std::to_string(n) + ": " + status(r) + " " + formatOf(m));
  }
  inputs.namesInUse = false;
  inputs.fade = fades[1].settings;
  const km::WriteResult numbered = km::WriteWavRegion(m, inputs, spans[1][0] * frame, spans[1][1] * frame, 7);
  note(tag + " WriteWavRegion 7 unnamed: " + status(numbered));

  // The WAV tools, each on its own copy.
  const fs::path plain = dir / "region1-none.wav";
  const struct {
    const char* name;
    int64_t in, out;
    bool squared;
  } toolFades[] = {{"linear", 150, 600, false},
                   {"squared", 601, 149, true},
                   {"none", 0, 0, false},
                   {"longer", 100000, 100000, true}};
  for (const auto& f : toolFades) {
    const fs::path copy = dir / ("fadetool-" + std::string(f.name) + ".wav");
    fs::copy_file(plain, copy);
    note(tag + " FadeTool " + f.name + ": " + std::to_string(km::FadeTool(copy.string(), f.in, f.out, f.squared)));
  }
  const Bytes sampler = samplerWavFile(bits, channels, samples);
  for (const bool samplerFirst : {false, true}) {
    const fs::path copy = dir / (samplerFirst ? "headerreduce-sampler-first.wav" : "headerreduce.wav");
    writeFile(copy, sampler);
    note(tag + " HeaderReduce " + copy.filename().string() + ": " +
         std::to_string(km::HeaderReduce(copy.string(), samplerFirst)));
  }
  {
    const fs::path copy = dir / "truncate.wav";
    writeFile(copy, sampler);
    note(tag + " TruncateTool: " + std::to_string(km::TruncateTool(copy.string())));
    const fs::path faded = dir / "sampler-fadetool.wav";
    writeFile(faded, sampler);
    note(tag + " FadeTool on sampler file: " + std::to_string(km::FadeTool(faded.string(), 5000, 30000, false)));
  }
  {
    const fs::path copy = dir / "newnormalizetool.wav";
    fs::copy_file(wav, copy);
    km::SessionModel c;
    readSession(copy, c);
    measurePeak(c);
    note(tag + " NewNormalizeTool: " + std::to_string(km::NewNormalizeTool(copy.string(), c, progress)) + " " +
         formatOf(c));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  if (fs::exists(out)) {
    std::fprintf(stderr, "%s exists already\n", argv[1]);
    return 2;
  }
  fs::create_directories(out);
  results.open(out / "results.txt");
  for (int bits : {8, 16, 20, 24})
    for (int channels : {1, 2}) dumpFormat(out, bits, channels);
  results.close();
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file()) ++files;
  std::printf("%zu files in %s\n", files, argv[1]);
  return 0;
}
