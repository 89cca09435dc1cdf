#include "codec/ref_offsets.h"

namespace korvel {

// Code 0 is a literal in the nibble and run codecs; it still names the pixel at the
// same place in the previous picture, like code 5.
const RefBaseEntry kQemRefBase[16] = {
    {0, 0, 0},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0},  {-1, 0, 0}, {0, 0, 0},
    {1, 0, 0},  {-1, 1, 0},  {0, 1, 0},  {1, 1, 0},   {0, -2, 1}, {-1, -1, 1},
    {0, -1, 1}, {1, -1, 1},  {-2, 0, 1}, {-1, 0, 1},
};

// Codes 13 and 14 are the literal run and the end mark in the LUB codec; like 6 and 15
// they name the pixel at the same place in the previous picture.
const RefBaseEntry kLubRefBase[16] = {
    {0, -2, 1}, {-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {-2, 0, 1}, {-1, 0, 1},
    {0, 0, 0},  {1, 0, 0},   {2, 0, 0},  {-1, 1, 0}, {0, 1, 0},  {1, 1, 0},
    {0, 2, 0},  {0, 0, 0},   {0, 0, 0},  {0, 0, 0},
};

const RefBaseEntry* refBaseFor(ContainerKind container) {
  return container == LUB ? kLubRefBase : kQemRefBase;
}

int buildRefOffsets(RefOffsetTable& table, ContainerKind container, uint32_t width) {
  const RefBaseEntry* base = refBaseFor(container);
  table.reach = 0;
  for (int k = 0; k < 16; ++k) {
    const int64_t offset = base[k].dx + static_cast<int64_t>(base[k].dy) * width;
    table.offset[k] = offset;
    table.current[k] = static_cast<uint8_t>(base[k].current);
    const int64_t magnitude = offset < 0 ? -offset : offset;
    if (magnitude > table.reach) table.reach = magnitude;
  }
  return 1;
}

}  // namespace korvel
