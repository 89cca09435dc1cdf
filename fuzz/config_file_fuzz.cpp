// Reading a configuration file over the default settings, and writing the text back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "settings/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::MemoryFile file(data, size);
  korvel::PlayerSettings settings;
  korvel::readConfig(file.path(), settings);
  std::string text;
  korvel::configFileText(settings, settings.filePath, text);
  return 0;
}
