#include "authoring/encode_lub.h"

#include <cstddef>
#include <limits>

#include "authoring/encode_picture.h"

namespace korvel {

namespace {

// Copies are codes 0 to 12 and 15; 13 starts a literal run, 14 ends the picture.
constexpr uint16_t kLubCopies = 0x9FFF;
constexpr uint8_t kLiteralRun = 13;
constexpr uint8_t kEnd = 14;

// Where the coder stands before a pixel: at a code byte's high nibble, at its low
// nibble (the high one was a copy), or inside a literal run.
enum State : uint8_t { AtHigh = 0, AtLow = 1, InRun = 2 };

// Prefer the previous picture's own pixel (6), then the neighbours that a still or
// slowly moving picture repeats.
int chooseCode(uint16_t mask) {
  static const int kOrder[] = {6, 5, 2, 7, 10, 4, 0, 1, 3, 8, 9, 11, 12, 15};
  for (int k : kOrder) {
    if ((mask & (1u << k)) != 0) return k;
  }
  return -1;
}

}  // namespace

std::vector<uint8_t> encodeLubFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height) {
  const uint32_t n = width * height;
  std::vector<uint16_t> target(picture, picture + n), before;
  for (uint16_t& p : target) p = static_cast<uint16_t>(p & ~1u);
  if (previous != nullptr) {
    before.assign(previous, previous + n);
    for (uint16_t& p : before) p = static_cast<uint16_t>(p & ~1u);
  }
  const std::vector<uint16_t> match = matchingCodes(target.data(), previous != nullptr ? before.data() : nullptr,
                                                    width, height, kLubRefBase, kLubCopies);

  // cost[s][p]: fewest bytes (counted in half bytes) to stand in state s before pixel p.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max() / 2;
  std::vector<uint32_t> cost[3];
  std::vector<uint8_t> from[3];  // the state at pixel p - 1 (or, for AtHigh, InRun at p: 3)
  for (int s = 0; s < 3; ++s) {
    cost[s].assign(n + 1, kNone);
    from[s].assign(n + 1, 0);
  }
  cost[AtHigh][0] = 0;
  auto relax = [&](State s, uint32_t p, uint32_t value, uint8_t source) {
    if (value < cost[s][p]) {
      cost[s][p] = value;
      from[s][p] = source;
    }
  };
  for (uint32_t p = 0; p <= n; ++p) {
    // A literal run may end before any pixel; the next code byte starts at a high nibble.
    relax(AtHigh, p, cost[InRun][p], 3);
    if (p == n) break;
    const bool copy = match[p] != 0;
    if (copy) {
      relax(AtLow, p + 1, cost[AtHigh][p] + 2, AtHigh);  // a new code byte, copy in the high nibble
      relax(AtHigh, p + 1, cost[AtLow][p], AtLow);      // copy in the low nibble
    }
    relax(InRun, p + 1, cost[AtHigh][p] + 2 + 4, AtHigh);  // byte 0xD0, then the pixel
    relax(InRun, p + 1, cost[AtLow][p] + 4, AtLow);        // low nibble 13, then the pixel
    relax(InRun, p + 1, cost[InRun][p] + 4, InRun);        // the run goes on
  }
  // The end: a byte 0xE0 at a high nibble, or 14 in the low nibble after a copy.
  State last = cost[AtHigh][n] + 2 <= cost[AtLow][n] ? AtHigh : AtLow;

  // Walk back to the start. post[p]: the state from which pixel p is coded; pre[p]: the
  // state the pixel before left (they differ where a literal run closes).
  std::vector<uint8_t> pre(n + 1), post(n + 1);
  {
    uint8_t s = last;
    for (uint32_t p = n;; --p) {
      post[p] = s;
      if (s == AtHigh && from[AtHigh][p] == 3) s = InRun;
      pre[p] = s;
      if (p == 0) break;
      s = from[s][p];
    }
  }

  std::vector<uint8_t> out;
  std::vector<uint16_t> run;
  auto flushRun = [&]() {
    for (size_t i = 0; i < run.size(); ++i) {
      const uint16_t value = static_cast<uint16_t>(i + 1 == run.size() ? run[i] | 1u : run[i]);
      out.push_back(static_cast<uint8_t>(value >> 8));
      out.push_back(static_cast<uint8_t>(value));
    }
    run.clear();
  };
  for (uint32_t p = 0; p < n; ++p) {
    if (pre[p] != post[p]) flushRun();
    if (pre[p + 1] == InRun) {
      if (post[p] == AtHigh) out.push_back(kLiteralRun << 4);
      if (post[p] == AtLow) out.back() |= kLiteralRun;
      run.push_back(target[p]);
    } else if (post[p] == AtHigh) {
      out.push_back(static_cast<uint8_t>(chooseCode(match[p]) << 4));
    } else {
      out.back() |= static_cast<uint8_t>(chooseCode(match[p]));
    }
  }
  if (pre[n] != post[n]) flushRun();
  if (last == AtHigh) {
    out.push_back(kEnd << 4);
  } else {
    out.back() |= kEnd;
  }
  return out;
}

}  // namespace korvel
