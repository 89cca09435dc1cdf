/*
 * Checks that a reset restores the default settings and that the two rate corrections, ntsc and
 * runo, are never both on after a setter call.
 */
#include <gtest/gtest.h>

#include "settings/player_settings.h"

namespace korvel {
namespace {

TEST(PlayerSettingsTest, DefaultsAreThePlainSetup) {
  PlayerSettings s;
  // A value other than the default, so the reset has something to undo.
  s.scale = 3;
  resetSettings(s);
  EXPECT_EQ(s.screenWidth, 320);
  EXPECT_EQ(s.screenHeight, 240);
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.gridSide, 1);
  EXPECT_EQ(s.cascade, 0);
  EXPECT_EQ(s.sound, 1);
  EXPECT_EQ(s.noPause, 0);
  EXPECT_EQ(s.afterPlay, kAfterPlayKey);
  EXPECT_EQ(s.wide + s.overlay + s.ntsc + s.runo + s.bltWait + s.benchMode + s.showPlayRate, 0);
  EXPECT_EQ(s.filePath[0], '\0');
  EXPECT_EQ(s.saveConfig, 1);
}

TEST(PlayerSettingsTest, RateCorrectionsExcludeEachOther) {
  PlayerSettings s;
  setNtsc(s, 1);
  EXPECT_EQ(s.ntsc, 1);
  setRuno(s, 1);
  EXPECT_EQ(s.runo, 1);
  EXPECT_EQ(s.ntsc, 0);
  setNtsc(s, 1);
  EXPECT_EQ(s.runo, 0);
  // Turning one correction off does not bring the other back.
  setNtsc(s, 0);
  EXPECT_EQ(s.ntsc + s.runo, 0);
}

}  // namespace
}  // namespace korvel
