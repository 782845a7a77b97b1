#pragma once
// Session files made by sox (a tool nobody here wrote): pieces of silence and
// of a 440 Hz sine one after another, so that the regions are known in advance.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/ChildProcess.h"

namespace km::test {

// One piece of a sox session: silence or a 440 Hz sine at `volume` of full scale.
struct Piece {
  double seconds;
  double volume;  // 0: silence
};

// Writes the pieces one after another with sox into `dir`/`name` (the
// extension picks WAV or AIFF) at the given rate, bit depth and channel count,
// and returns the file's path; empty when sox failed.
inline std::string soxSession(const std::string& dir, const std::string& name, const std::vector<Piece>& pieces,
                              int rate = 44100, int bits = 16, int channels = 1) {
  auto number = [](double v) {
    std::ostringstream text;
    text << v;
    return text.str();
  };
  const std::vector<std::string> format = {"-r", std::to_string(rate),    "-b", std::to_string(bits),
                                           "-c", std::to_string(channels)};
  std::vector<std::string> parts;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string part = (std::filesystem::path(dir) / ("part" + name + "-" + std::to_string(i) + ".wav")).string();
    std::vector<std::string> args = {"sox", "-D", "-n"};
    args.insert(args.end(), format.begin(), format.end());
    args.push_back(part);
    if (pieces[i].volume > 0)
      args.insert(args.end(), {"synth", number(pieces[i].seconds), "sine", "440", "vol", number(pieces[i].volume)});
    else args.insert(args.end(), {"trim", "0", number(pieces[i].seconds)});
    if (runProgram(args) != 0) return {};
    parts.push_back(part);
  }
  const std::string out = (std::filesystem::path(dir) / name).string();
  std::vector<std::string> args = {"sox", "-D"};
  args.insert(args.end(), parts.begin(), parts.end());
  args.push_back(out);
  if (runProgram(args) != 0) return {};
  for (const std::string& part : parts) std::filesystem::remove(part);
  return out;
}

}  // namespace km::test
