// Reading a whole input file (or standard input for "-") into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tool {

bool readAll(const std::string& path, std::vector<uint8_t>& bytes);
// A decimal number without sign within [low, high]; false otherwise.
bool parseNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t& value);

}  // namespace korvel::tool
