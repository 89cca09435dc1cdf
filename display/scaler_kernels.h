// The forms of the row scalers: the plain one, which each wider form must match pixel
// for pixel, and the wider ones that this build and processor can run. scaleRow1x/2x/3x
// and scaleFrame use the best for this processor.
#pragma once

#include <cstdint>
#include <span>

namespace korvel {

// One zoom's scaler over a block of rows: rows source rows, sourcePitch pixels apart, each
// widened into count target pixels on zoom target rows pitch pixels apart, the target
// rows of each source row right below those of the one before. A whole picture is one
// call, so that what a form sets up (its constants, its plan of the row) is paid once.
using RowsScaler = void (*)(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t pitch,
                            int32_t count, int32_t rows, int32_t rgb555);

struct ScalerForm {
  const char* name;
  RowsScaler zoom[3];  // zoom 1, 2 and 3
};

// The plain forms: one group of the row pattern after the other.
void scaleRow1xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555);
void scaleRow2xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);
void scaleRow3xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);

// Plain first, then AVX2 on x86 processors that have it.
std::span<const ScalerForm> scalerForms();
const ScalerForm& bestScalerForm();

}  // namespace korvel
