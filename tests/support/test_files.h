// Files that tests write under the build's test-output directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

// A path under the test-output directory, made unique to this process so that test
// programs running in parallel never share a file. The directory is created.
std::string testFilePath(const std::string& name);
// Writes bytes to testFilePath(name) and returns the path (empty on a write error).
std::string writeTestFile(const std::string& name, const std::vector<uint8_t>& bytes);
// Everything a shell command writes on its standard output (binary safe).
std::string commandOutput(const std::string& command);
// The text quoted for the shell as one word.
std::string shellQuote(const std::string& text);
// Whether the shell finds the command.
bool haveCommand(const std::string& name);
// n bytes of a fixed pseudo-random sequence that starts from seed.
std::vector<uint8_t> pseudoRandomBytes(std::size_t n, uint32_t seed);

}  // namespace korvel::test
