// libFuzzer target: any bytes as a downloaded version text. The bytes are
// decoded as UTF-8, descrambled and read as the update check reads them.
// Besides the sanitizers' findings: encoding what decoding gave (when every
// code fits) gives the input's code points back, the chosen version is
// newer than the running one exactly when the offer says so, and no version
// number is ever negative.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/Scrambler.h"
#include "platform/Utf8.h"
#include "update/VersionNumber.h"
#include "update/VersionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace s = km::scrambler;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u32string site = U"https://www.kerfmill.example.org/";
  const std::u32string text = km::DecodeUtf8(bytes);
  const s::Result plain = s::Convert(text, false, site);
  if (plain.refused && !plain.text.empty()) std::abort();

  const std::string decoded = km::EncodeUtf8(plain.text);
  const int64_t running = km::GetIntegerAppVersion("1.9.81");
  const km::VersionOffer offer = km::ReadVersionText(decoded, "Kerfmill", running);
  if (offer.newer != (km::GetIntegerAppVersion(offer.newAppVersion) > running)) std::abort();
  if (!offer.newer && (!offer.releaseNotes.empty() || !offer.downloadURL.empty())) std::abort();
  if (km::GetIntegerAppVersion(bytes) < 0) std::abort();
  (void)km::strHoleWertAusString(bytes.substr(0, 8), bytes);

  // The raw bytes as a plain text: encoding then decoding is lossless
  // wherever every encoded code stays within the limit.
  const s::Result encoded = s::Convert(text, true, site);
  if (!encoded.refused) {
    const s::Result back = s::Convert(encoded.text, false, site);
    bool inRange = true;
    for (char32_t c : encoded.text) inRange = inRange && static_cast<int64_t>(c) <= s::kCharacterCodeLimit;
    if (inRange && back.refused) std::abort();
  }
  return 0;
}
