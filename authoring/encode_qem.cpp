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

// The nibble and run chunks from the copy codes that fit each pixel, found once for both.
std::vector<uint8_t> nibbleFromMatches(const uint16_t* picture, const std::vector<uint16_t>& match, uint32_t n) {
  const uint32_t codeBytes = n / 2;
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

std::vector<uint8_t> runFromMatches(const uint16_t* picture, const std::vector<uint16_t>& match, uint32_t n) {

  // The longest copy run (at most 16) from each position and a code that makes it:
  // a code that copies a run of L pixels also copies every shorter run.
  std::vector<uint8_t> runLength(n + 1, 0), runCode(n, 0);
  {
    uint8_t lengths[16] = {};  // per code, the run it copies from p on
    for (uint32_t p = n; p-- > 0;) {
      const uint32_t bits = match[p];
      for (int k = 0; k < 16; ++k) {  // the same for all codes, without a branch
        const uint8_t longer = static_cast<uint8_t>(std::min(kMaxRun, lengths[k] + 1));
        lengths[k] = (bits >> k) & 1 ? longer : 0;
      }
      uint8_t best = 0, bestCode = 0;
      for (int k = 1; k < 16; ++k) {
        if (lengths[k] > best) {
          best = lengths[k];
          bestCode = static_cast<uint8_t>(k);
        }
      }
      runLength[p] = best;
      runCode[p] = bestCode;
    }
  }

  // cost[q]: fewest bytes to code the first q pixels (an opcode costs 1, a literal 2
  // more), reached by a last step of stepLength[q] pixels, a copy or literals.
  // Two facts keep this to a few operations per pixel:
  // - cost never falls as q grows (cutting a coding's last step short never costs
  //   more), so the best copy ending at q starts at the earliest p whose run reaches q;
  // - a run that reaches q from p also reaches it from p + 1, so that earliest p only
  //   moves forward as q does.
  std::vector<uint32_t> cost(n + 1, 0);
  std::vector<uint8_t> stepLength(n + 1, 0), stepCopy(n + 1, 0);
  uint32_t copyFrom = 0;
  struct WindowEntry {
    int64_t value;
    uint32_t at;
  };
  constexpr uint32_t kWindow = kMaxRun + 1;
  WindowEntry window[kWindow];
  uint32_t windowBegin = 0, windowEnd = 0;
  for (uint32_t q = 1; q <= n; ++q) {
    while (copyFrom < q && copyFrom + runLength[copyFrom] < q) ++copyFrom;
    // Literals ending at q: 1 + 2 (q - p) + cost[p] over the last 16 starts, that is
    // the least cost[p] - 2p of the window, kept in a queue of rising values.
    const uint32_t first = q > static_cast<uint32_t>(kMaxRun) ? q - kMaxRun : 0;
    const int64_t entering = static_cast<int64_t>(cost[q - 1]) - 2 * static_cast<int64_t>(q - 1);
    while (windowEnd > windowBegin && window[(windowEnd - 1) % kWindow].value > entering) --windowEnd;
    window[windowEnd++ % kWindow] = {entering, q - 1};
    while (window[windowBegin % kWindow].at < first) ++windowBegin;
    const WindowEntry& least = window[windowBegin % kWindow];
    uint32_t bestLiteral = static_cast<uint32_t>(least.value + 2 * static_cast<int64_t>(q));
    const uint32_t literalFrom = least.at;
    bestLiteral += 1;
    if (copyFrom < q && cost[copyFrom] + 1 <= bestLiteral) {
      cost[q] = cost[copyFrom] + 1;
      stepLength[q] = static_cast<uint8_t>(q - copyFrom);
      stepCopy[q] = 1;
    } else {
      cost[q] = bestLiteral;
      stepLength[q] = static_cast<uint8_t>(q - literalFrom);
      stepCopy[q] = 0;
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

}  // namespace

std::vector<uint8_t> encodeNibbleFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                       uint32_t height) {
  return nibbleFromMatches(picture, matchingCodes(picture, previous, width, height, kQemRefBase, kQemCopies),
                           width * height);
}

std::vector<uint8_t> encodeRunFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height) {
  return runFromMatches(picture, matchingCodes(picture, previous, width, height, kQemRefBase, kQemCopies),
                        width * height);
}

std::vector<uint8_t> encodeQemFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height) {
  const uint32_t n = width * height;
  const std::vector<uint16_t> match = matchingCodes(picture, previous, width, height, kQemRefBase, kQemCopies);
  std::vector<uint8_t> run = runFromMatches(picture, match, n);
  // The nibble chunk's size is known before it is built: 4 + n / 2 code bytes and two
  // bytes per pixel that no copy fits; it is only built when it is the smaller.
  if (n % 2 != 0) return run;
  uint64_t literals = 0;
  for (uint32_t p = 0; p < n; ++p) literals += match[p] == 0;
  if (4 + n / 2 + 2 * literals >= run.size()) return run;
  return nibbleFromMatches(picture, match, n);
}

}  // namespace korvel
