// The fast paths' view of the copy codes: per code one pointer that, indexed by the
// output position, gives the pixel to copy, and a branch-free choice between two values.
//
// The choice is arithmetic on purpose: whether a nibble is a literal or a copy follows
// the picture, not a pattern a branch predictor could learn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/ref_offsets.h"

namespace korvel {

struct CopySelect {
  const uint16_t* at[16];  // at[k][position]: the pixel code k copies (fast path only)
};

inline CopySelect copySelectFor(const RefOffsetTable& table, const CopySources& sources) {
  CopySelect s;
  for (unsigned k = 0; k < 16; ++k) s.at[k] = sources.picture[table.current[k]] + table.offset[k];
  return s;
}

// All ones when a == b, else 0, without a branch.
inline uint32_t maskIfEqual(unsigned a, unsigned b) { return 0u - static_cast<uint32_t>(a == b); }

// yes where mask is all ones, no where it is 0.
inline uint32_t choose(uint32_t mask, uint32_t yes, uint32_t no) { return (yes & mask) | (no & ~mask); }

}  // namespace korvel
