// kerfmill-scramble: turns a plain version text into the scrambled form that
// the update check downloads, or back.
//
//   kerfmill-scramble [--decode] [--site URL] [INPUT [OUTPUT]]
//
// Reads INPUT (default: standard input) as UTF-8 and writes OUTPUT (default:
// standard output) as UTF-8. --site names the maker's web site that the
// program's "MakerSiteURL" setting holds (default: the program's default).
// Encoding checks that the program can read the result back unchanged and
// fails otherwise, so that no text is published that the update check would
// refuse.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "update/Scrambler.h"
#include "platform/Utf8.h"

namespace {

int usage() {
  std::fputs("usage: kerfmill-scramble [--decode] [--site URL] [INPUT [OUTPUT]]\n", stderr);
  return 2;
}

bool readAll(const char* path, std::string& out) {
  std::ostringstream buffer;
  if (!path || std::strcmp(path, "-") == 0) {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    buffer << in.rdbuf();
  }
  out = std::move(buffer).str();
  return true;
}

bool writeAll(const char* path, const std::string& bytes) {
  if (!path || std::strcmp(path, "-") == 0) {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// 1-based position of the first character where `encoded` cannot be read
// back: its code is above the limit, or the decoded text differs from `plain`.
size_t firstUnreadable(std::u32string_view encoded, std::u32string_view decoded, std::u32string_view plain) {
  for (size_t i = 0; i < encoded.size(); ++i)
    if (static_cast<int64_t>(encoded[i]) > km::scrambler::kCharacterCodeLimit) return i + 1;
  size_t i = 0;
  while (i < decoded.size() && i < plain.size() && decoded[i] == plain[i]) ++i;
  return i + 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace s = km::scrambler;
  bool decode = false;
  std::string site(s::kDefaultMakerSiteURL);
  const char* files[2] = {nullptr, nullptr};
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--decode") {
      decode = true;
    } else if (arg == "--site") {
      if (++i >= argc) return usage();
      site = argv[i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else {
      if (fileCount == 2) return usage();
      files[fileCount++] = argv[i];
    }
  }
  if (site.rfind("https://", 0) != 0 || site.size() <= 8 || site.back() != '/') {
    std::fputs("kerfmill-scramble: --site must be an https address ending in \"/\"\n", stderr);
    return 2;
  }

  std::string input;
  if (!readAll(files[0], input)) {
    std::fprintf(stderr, "kerfmill-scramble: cannot read %s\n", files[0]);
    return 1;
  }
  const std::u32string text = km::DecodeUtf8(input);
  const std::u32string siteText = km::DecodeUtf8(site);

  const s::Result result = s::Convert(text, !decode, siteText);
  if (result.refused) {
    std::fprintf(stderr, "kerfmill-scramble: a character's code is above %lld (or the text is no scrambled text)\n",
                 static_cast<long long>(s::kCharacterCodeLimit));
    return 1;
  }
  if (!decode) {
    const s::Result back = s::Convert(result.text, false, siteText);
    if (back.refused || back.text != text) {
      std::fprintf(stderr,
                   "kerfmill-scramble: the update check would not read this text back unchanged (at character %zu "
                   "of the text after token replacement, or of the text); characters with codes above %lld, or a "
                   "token such as \"#$KM#\" written out, cannot be published\n",
                   firstUnreadable(result.text, back.text, text),
                   static_cast<long long>(s::kCharacterCodeLimit - s::kLargestOffset));
      return 1;
    }
  }
  if (!writeAll(files[1], km::EncodeUtf8(result.text))) {
    std::fprintf(stderr, "kerfmill-scramble: cannot write %s\n", files[1] ? files[1] : "the output");
    return 1;
  }
  return 0;
}
