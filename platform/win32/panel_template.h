// The settings panel as an extended dialog template (DLGTEMPLATEEX with its items), built
// from the panel table of resources/settings_panel.h: the child template that the Open
// File dialog shows around its own controls.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// The title line of the Windows edition's panel.
extern const char kWindowsPanelTitle[];

// The template's bytes, ready for OFN_ENABLETEMPLATEHANDLE (DWORD-aligned items).
std::vector<uint8_t> buildPanelTemplate();

}  // namespace korvel
