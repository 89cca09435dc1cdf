// Reading a whole input file (or standard input for "-") into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tool {

// false, with "cannot read PATH: reason" on standard error, when it cannot be read.
bool readAll(const std::string& path, std::vector<uint8_t>& bytes);
// A decimal number without sign within [low, high]; false otherwise.
bool parseNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t& value);
// parseNumber for the value of an option; false, with the option and its range on
// standard error ("--seconds must be a whole number from 1 to 600, not '0'"), otherwise.
bool parseOptionNumber(const std::string& option, const std::string& text, uint32_t low, uint32_t high,
                       uint32_t& value);

}  // namespace korvel::tool
