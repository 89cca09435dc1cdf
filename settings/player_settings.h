// PlayerSettings: the user's choices for how movies are shown and played.
//
// One instance for the run (playerSettings). Written only on the main thread: by the
// configuration file reader, the command line and the settings panel; every other
// module only reads it. ntsc and runo are never both 1.
#pragma once

#include <cstdint>

namespace korvel {

constexpr int kPathBytes = 2048;

struct PlayerSettings {
  int32_t screenWidth = 320;
  int32_t screenHeight = 240;
  int32_t scale = 1;
  int32_t wide = 0;
  int32_t overlay = 0;
  int32_t ntsc = 0;
  int32_t runo = 0;
  int32_t gridSide = 1;   // copies per side of the grid, 1 to 6
  int32_t cascade = 0;
  int32_t sound = 1;
  int32_t noPause = 0;
  int32_t afterPlay = 0;  // 0 KEY, 1 END, 2 LOOP
  int32_t bltWait = 0;
  int32_t benchMode = 0;
  int32_t showPlayRate = 0;
  char filePath[kPathBytes] = {};
  int32_t saveConfig = 1;
  // Where screenWidth and screenHeight were last set, for a message about them: "the
  // command line" or "SCREEN_X/SCREEN_Y of PATH"; empty for the defaults and the panel.
  char screenSizeFrom[kPathBytes + 32] = {};
};

// The largest screen size a playback sets up (8K UHD); larger sizes are refused.
constexpr int32_t kMaxScreenWidth = 7680;
constexpr int32_t kMaxScreenHeight = 4320;

enum AfterPlay : int32_t { kAfterPlayKey = 0, kAfterPlayEnd = 1, kAfterPlayLoop = 2 };

extern PlayerSettings playerSettings;

// Restores the built-in defaults.
void resetSettings(PlayerSettings& settings);

// Sets ntsc or runo (value 1 clears the other).
void setNtsc(PlayerSettings& settings, int32_t on);
void setRuno(PlayerSettings& settings, int32_t on);

}  // namespace korvel
