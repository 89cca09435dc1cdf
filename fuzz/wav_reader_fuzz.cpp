// Reading a WAV file, the movie encoder's sound input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  korvel::PcmAudio audio;
  std::string error;
  korvel::parseWav(bytes, audio, error);
  return 0;
}
