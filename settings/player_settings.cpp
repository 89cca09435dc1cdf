/*
 * Holds the run's settings object; turning ntsc or runo on clears the other, turning one off
 * leaves the other alone.
 */
#include "settings/player_settings.h"

namespace korvel {

PlayerSettings playerSettings;

void resetSettings(PlayerSettings& settings) { settings = PlayerSettings{}; }

void setNtsc(PlayerSettings& settings, int32_t on) {
  settings.ntsc = on ? 1 : 0;
  if (on) settings.runo = 0;
}

void setRuno(PlayerSettings& settings, int32_t on) {
  settings.runo = on ? 1 : 0;
  if (on) settings.ntsc = 0;
}

}  // namespace korvel
