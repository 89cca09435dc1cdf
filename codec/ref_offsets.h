// Copy codes of the compressed codecs: which already decoded pixel each 4-bit code names.
//
// RefBase holds, per code, a step (dx pixels right, dy rows down) from the pixel being
// written and the picture it lies in: the current one (being decoded, the named pixel
// already written) or the previous one. One table serves QEM and GOR movies, the other
// LUB movies. RefOffsetTable is built from one of them for the picture width; decodeFrame
// builds it for every compressed frame and the codecs read it on the main thread only.
//
// The two pictures are kept apart and each is indexed directly: a code's source is
// position + offset in its own picture. Positions are linear (rows packed without gaps),
// so a step past a row's end continues in the neighbouring row. A position outside the
// picture (before its first pixel or at or past width x height) yields black (0); no copy
// ever reads outside the picture buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "movie/movie_info.h"

namespace korvel {

struct RefBaseEntry {
  int32_t dx;
  int32_t dy;
  int32_t current;  // 1: the current picture, 0: the previous one
};

extern const RefBaseEntry kQemRefBase[16];
extern const RefBaseEntry kLubRefBase[16];

// The RefBase table for a container: LUB's own, or the QEM and GOR one.
const RefBaseEntry* refBaseFor(ContainerKind container);

struct RefOffsetTable {
  int64_t offset[16];   // dx + dy * width
  uint8_t current[16];  // 1: copy from the current picture, 0: from the previous one
  int64_t reach;        // largest |offset| of the table
};

// Fills the table from the RefBase table of the container for the picture width. 1.
int buildRefOffsets(RefOffsetTable& table, ContainerKind container, uint32_t width);

// The two pictures a copy reads from, both of pixelCount display pixels.
struct CopySources {
  const uint16_t* picture[2];  // [0] previous, [1] current
  std::size_t pixelCount;
};

// The pixel that code names for the pixel written at position, or 0 when it lies outside
// the picture. The careful form used near the picture's edges.
inline uint16_t referencedPixel(const RefOffsetTable& table, const CopySources& sources,
                                std::size_t position, unsigned code) {
  const int64_t at = static_cast<int64_t>(position) + table.offset[code];
  if (at < 0 || static_cast<uint64_t>(at) >= sources.pixelCount) return 0;
  return sources.picture[table.current[code]][at];
}

// Per code, the picture it copies from and the step to its pixel: the fast path's table,
// used where the whole reach of the offsets lies inside the picture.
struct CopyPaths {
  const uint16_t* from[16];
  int64_t step[16];
};

inline CopyPaths copyPathsFor(const RefOffsetTable& table, const CopySources& sources) {
  CopyPaths paths;
  for (unsigned k = 0; k < 16; ++k) {
    paths.from[k] = sources.picture[table.current[k]];
    paths.step[k] = table.offset[k];
  }
  return paths;
}

}  // namespace korvel
