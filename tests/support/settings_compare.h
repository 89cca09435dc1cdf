// Field-by-field comparison of PlayerSettings for the settings suites.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "settings/player_settings.h"

namespace korvel {

// Gathers every differing field into one failure message instead of stopping at the first, so a
// scale of 2 against 1 adds "scale is 2, want 1; ". The numeric fields go through one lambda and
// the path is compared last, as text up to its terminator, so both paths must be terminated.
inline ::testing::AssertionResult sameSettings(const PlayerSettings& got,
                                               const PlayerSettings& want) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool ok = true;
  auto field = [&](const char* name, int32_t g, int32_t w) {
    if (g != w) {
      // Only the first difference swaps in a failure; a fresh one later would drop the text
      // gathered so far.
      if (ok) result = ::testing::AssertionFailure();
      ok = false;
      result << name << " is " << g << ", want " << w << "; ";
    }
  };
  field("screenWidth", got.screenWidth, want.screenWidth);
  field("screenHeight", got.screenHeight, want.screenHeight);
  field("scale", got.scale, want.scale);
  field("wide", got.wide, want.wide);
  field("overlay", got.overlay, want.overlay);
  field("ntsc", got.ntsc, want.ntsc);
  field("runo", got.runo, want.runo);
  field("gridSide", got.gridSide, want.gridSide);
  field("cascade", got.cascade, want.cascade);
  field("sound", got.sound, want.sound);
  field("noPause", got.noPause, want.noPause);
  field("afterPlay", got.afterPlay, want.afterPlay);
  field("bltWait", got.bltWait, want.bltWait);
  field("benchMode", got.benchMode, want.benchMode);
  field("showPlayRate", got.showPlayRate, want.showPlayRate);
  field("saveConfig", got.saveConfig, want.saveConfig);
  if (std::strcmp(got.filePath, want.filePath) != 0) {
    // ok is still true here only if the numeric fields all matched.
    if (ok) result = ::testing::AssertionFailure();
    result << "filePath is \"" << got.filePath << "\", want \"" << want.filePath << "\"";
  }
  return result;
}

}  // namespace korvel
