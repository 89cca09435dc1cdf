#include "authoring/encode_qem.h"

#include <algorithm>
#include <limits>

#include "authoring/encode_picture.h"

namespace korvel {

namespace {

constexpr uint16_t kQemCopies = 0xFFFE;  // codes 1 to 15; 0 is the literal
constexpr int kMaxRun = 16;

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void appendPixel(std::vector<uint8_t>& out, uint16_t p) {
  out.push_back(static_cast<uint8_t>(p >> 8));
  out.push_back(static_cast<uint8_t>(p));
}

int lowestCode(uint16_t mask) { return __builtin_ctz(mask); }

}  // namespace

std::vector<uint8_t> encodeNibbleFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                       uint32_t height) {
  const uint32_t n = width * height;
  const uint32_t codeBytes = n / 2;
  const std::vector<uint16_t> match = matchingCodes(picture, previous, width, height, kQemRefBase, kQemCopies);
  std::vector<uint8_t> out(4 + codeBytes, 0);
  std::vector<uint8_t> literals;
  for (uint32_t p = 0; p < codeBytes * 2; ++p) {
    uint8_t code = 0;
    if (match[p] != 0) {
      code = static_cast<uint8_t>(lowestCode(match[p]));
    } else {
      appendPixel(literals, picture[p]);
    }
    out[4 + p / 2] |= static_cast<uint8_t>((p & 1) == 0 ? code << 4 : code);
  }
  out.insert(out.end(), literals.begin(), literals.end());
  return out;
}

std::vector<uint8_t> encodeRunFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height) {
  const uint32_t n = width * height;
  const std::vector<uint16_t> match = matchingCodes(picture, previous, width, height, kQemRefBase, kQemCopies);

  // The longest copy run (at most 16) from each position and a code that makes it:
  // a code that copies a run of L pixels also copies every shorter run.
  std::vector<uint8_t> runLength(n + 1, 0), runCode(n, 0);
  {
    uint8_t lengths[16] = {};
    for (uint32_t p = n; p-- > 0;) {
      uint8_t best = 0, bestCode = 0;
      for (int k = 1; k < 16; ++k) {
        lengths[k] = (match[p] & (1u << k)) != 0 ? static_cast<uint8_t>(std::min(kMaxRun, lengths[k] + 1)) : 0;
        if (lengths[k] > best) {
          best = lengths[k];
          bestCode = static_cast<uint8_t>(k);
        }
      }
      runLength[p] = best;
      runCode[p] = bestCode;
    }
  }

  // Fewest bytes to code the first p pixels: an opcode costs 1, a literal 2 more.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> cost(n + 1, kNone);
  std::vector<uint8_t> stepLength(n + 1, 0), stepCopy(n + 1, 0);  // how position p was reached
  cost[0] = 0;
  for (uint32_t p = 0; p < n; ++p) {
    const uint32_t base = cost[p];
    for (uint32_t len = 1; len <= runLength[p]; ++len) {
      if (base + 1 < cost[p + len]) {
        cost[p + len] = base + 1;
        stepLength[p + len] = static_cast<uint8_t>(len);
        stepCopy[p + len] = 1;
      }
    }
    const uint32_t maxLiteral = std::min<uint32_t>(kMaxRun, n - p);
    for (uint32_t len = 1; len <= maxLiteral; ++len) {
      if (base + 1 + 2 * len < cost[p + len]) {
        cost[p + len] = base + 1 + 2 * len;
        stepLength[p + len] = static_cast<uint8_t>(len);
        stepCopy[p + len] = 0;
      }
    }
  }

  std::vector<uint32_t> starts;  // the steps, from the end back to the start
  for (uint32_t p = n; p > 0; p -= stepLength[p]) starts.push_back(p - stepLength[p]);
  std::vector<uint8_t> opcodes, literals;
  // Walk forward: each step's end is the next step's start.
  opcodes.reserve(starts.size());
  for (size_t i = starts.size(); i-- > 0;) {
    const uint32_t start = starts[i];
    const uint32_t end = i == 0 ? n : starts[i - 1];
    const uint32_t len = end - start;
    if (stepCopy[end] != 0) {
      opcodes.push_back(static_cast<uint8_t>((runCode[start] << 4) | (len - 1)));
    } else {
      opcodes.push_back(static_cast<uint8_t>(len - 1));
      for (uint32_t p = start; p < end; ++p) appendPixel(literals, picture[p]);
    }
  }
  std::vector<uint8_t> out;
  out.reserve(4 + opcodes.size() + literals.size());
  appendU32(out, static_cast<uint32_t>(opcodes.size()));
  out.insert(out.end(), opcodes.begin(), opcodes.end());
  out.insert(out.end(), literals.begin(), literals.end());
  return out;
}

std::vector<uint8_t> encodeQemFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height) {
  std::vector<uint8_t> run = encodeRunFrame(picture, previous, width, height);
  if ((width * height) % 2 != 0) return run;
  std::vector<uint8_t> nibble = encodeNibbleFrame(picture, previous, width, height);
  return nibble.size() < run.size() ? nibble : run;
}

}  // namespace korvel
