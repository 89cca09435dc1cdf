// The forms of the row scalers: the plain one, which each wider form must match pixel
// for pixel, and the wider ones that this build and processor can run. scaleRow1x/2x/3x
// and scaleFrame use the widest.
#pragma once

#include <cstdint>
#include <span>

namespace korvel {

struct ScalerForm {
  const char* name;
  void (*row1x)(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555);
  void (*row2x)(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);
  void (*row3x)(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);
};

// The plain forms: one group of the row pattern after the other.
void scaleRow1xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555);
void scaleRow2xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);
void scaleRow3xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);

// Plain first, then AVX2 on x86 processors that have it.
std::span<const ScalerForm> scalerForms();
const ScalerForm& bestScalerForm();

}  // namespace korvel
