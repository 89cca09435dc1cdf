// The player in a desktop window (--window) under a window manager, driven by xdotool,
// what it showed read from its present log, what it played from SDL's disk audio
// driver: the window and its letterbox, pause, seeks, volume and mute, full screen,
// screenshots and dropped files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "player_session.h"
#include "sound/audio_convert.h"
#include "support/test_files.h"
#include "support/xdnd_drop.h"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;


std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Width and height of a window from xwininfo.
std::pair<int, int> geometryOf(const PlayerSession& s, const std::string& window) {
  const std::string info = PlayerSession::capture("DISPLAY=" + s.x().display() + " xwininfo -id " + window);
  int w = 0, h = 0;
  const size_t wa = info.find("Width: "), ha = info.find("Height: ");
  if (wa != std::string::npos) w = std::atoi(info.c_str() + wa + 7);
  if (ha != std::string::npos) h = std::atoi(info.c_str() + ha + 8);
  return {w, h};
}

std::string titleOf(const PlayerSession& s, const std::string& window) {
  return PlayerSession::capture("DISPLAY=" + s.x().display() + " xprop -id " + window + " _NET_WM_NAME");
}

// Stream bytes before each frame's sound (frameCount + 1 entries).
std::vector<uint64_t> streamOffsets(const std::string& path) {
  std::vector<uint64_t> offsets;
  Movie movie;
  if (openMovie(path.c_str(), movie) != 1 || readFrameTables(movie) != 1) return offsets;
  const uint32_t perByte = outBytesPerInByteFor(movie.pcm.sampleCode, movie.pcm.channels);
  uint64_t at = 0;
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
    offsets.push_back(at);
    at += static_cast<uint64_t>(std::min(movie.tables.audioSizes[k], movie.info.audioChunkBytes)) * perByte;
  }
  offsets.push_back(at);
  releaseMovie(movie);
  return offsets;
}

// Where needle occurs in hay (at a multiple of 4), or npos.
size_t findSamples(const std::vector<uint8_t>& hay, const uint8_t* needle, size_t length, size_t from = 0) {
  for (size_t at = from; at + length <= hay.size(); at += 4) {
    if (std::equal(needle, needle + length, hay.begin() + static_cast<std::ptrdiff_t>(at))) return at;
  }
  return std::string::npos;
}

std::vector<uint8_t> scaled(const std::vector<uint8_t>& samples, int percent) {
  std::vector<uint8_t> out(samples.size());
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const int v = static_cast<int16_t>(samples[i] | (samples[i + 1] << 8)) * percent / 100;
    out[i] = static_cast<uint8_t>(v & 0xFF);
    out[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  return out;
}

class WindowModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(s_.ready()) << s_.reason();
    const std::string tool = std::getenv("KORVEL_TOOL");
    ASSERT_EQ(std::system(("'" + tool + "' demo " + s_.file("long.lub") + " --seconds 8 >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("'" + tool + "' demo " + s_.file("long.qem") +
                           " --seconds 8 --container qem --codec compressed >/dev/null 2>&1")
                              .c_str()),
              0);
  }

  // The player in a window on movie (a path), its window id once the preview is shown.
  // The test's window manager keeps normal windows over the whole screen (it is made
  // for small devices) and leaves dialogs at the size they ask for: the player's window
  // is made a dialog here.
  std::string startWindowed(const std::string& movie, std::vector<std::string> options,
                            std::vector<std::string> env = {}) {
    options.insert(options.begin(), movie);
    options.insert(options.begin(), "-i");
    options.push_back("--window");
    env.push_back("SDL_X11_WINDOW_TYPE=_NET_WM_WINDOW_TYPE_DIALOG");
    env.push_back("XDG_PICTURES_DIR=" + s_.file("pictures"));
    if (std::find_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("SDL_AUDIODRIVER=", 0) == 0; }) ==
        env.end()) {
      env.push_back("SDL_AUDIODRIVER=dummy");
    }
    fs::create_directories(s_.file("pictures"));
    EXPECT_TRUE(s_.start(options, true, env));
    EXPECT_TRUE(s_.waitForLogLines(1)) << s_.errorText();
    const std::string name = fs::path(movie).stem().string();
    const std::string window = s_.waitForWindow(name);
    EXPECT_FALSE(window.empty()) << s_.errorText();
    return window;
  }

  // The straight playback's picture CRC of every frame: the benchmark run presents every
  // frame unpaced, with the same pictures.
  std::map<long, std::string> straightCrcs(const std::string& movie) {
    PlayerSession straight(false);
    EXPECT_TRUE(straight.ready());
    EXPECT_TRUE(straight.start({movie, "-i", "-np", "-nl", "-c"}, false, {"SDL_AUDIODRIVER=dummy"}));
    EXPECT_EQ(straight.wait(30000), 0);
    std::map<long, std::string> crcs;
    for (const PresentLine& line : straight.log()) crcs[line.index] = line.crc;
    return crcs;
  }

  // Waits for a log line with an index at or past (or, back, before) index.
  bool waitForIndex(long index, bool back = false, size_t after = 0) {
    return waitUntil(
        [&] {
          const std::vector<PresentLine> log = s_.log();
          for (size_t i = after; i < log.size(); ++i) {
            if (back ? log[i].index >= 0 && log[i].index < index : log[i].index >= index) return true;
          }
          return false;
        },
        8000);
  }

  // The log once it has stopped growing for a quarter of a second (a key that stops the
  // pictures has reached the player, however long the machine took to deliver it).
  std::vector<PresentLine> settledLog() {
    std::vector<PresentLine> last = s_.log();
    for (int waited = 0; waited < 5000; waited += 250) {
      pause(250);
      std::vector<PresentLine> now = s_.log();
      if (now.size() == last.size()) return now;
      last = std::move(now);
    }
    return last;
  }

  PlayerSession s_;
};

// Not full screen, resizable with the picture letterboxed, full screen and back with F
// and Esc, a screenshot equal to the screen's picture, Esc from the window ends it.
TEST_F(WindowModeTest, WindowLetterboxFullScreenAndScreenshot) {
  const std::string window = startWindowed(s_.file("long.lub"), {"-np"});
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(geometryOf(s_, window), std::make_pair(320, 240));
  EXPECT_NE(titleOf(s_, window).find("\"long\""), std::string::npos);

  ASSERT_TRUE(s_.xdo(window, "windowsize --sync " + window + " 700 300"));
  EXPECT_TRUE(waitUntil([&] { return geometryOf(s_, window) == std::make_pair(700, 300); }, 3000));
  ASSERT_TRUE(s_.xdo(window, "key space"));
  waitUntil([&] { return titleOf(s_, window).find("long \u2014 0:") != std::string::npos; }, 3000);
  const std::string title = titleOf(s_, window);
  EXPECT_NE(title.find("long \u2014 0:"), std::string::npos) << title;
  EXPECT_NE(title.find(" / 0:08.0"), std::string::npos) << title;

  // The picture 400 x 300 in the middle, black either side.
  const std::string png = s_.file("window.png");
  ASSERT_EQ(std::system(("import -display " + s_.x().display() + " -window " + window + " " + png).c_str()), 0);
  const std::string rgb = PlayerSession::capture("convert " + png + " -depth 8 rgb:- | od -An -v -tu1 -w3");
  std::vector<int> pixels;
  {
    std::istringstream in(rgb);
    for (int v; in >> v;) pixels.push_back(v);
  }
  ASSERT_EQ(pixels.size(), 700u * 300u * 3u);
  long borderLight = 0, pictureLight = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 700; ++x) {
      const size_t at = (static_cast<size_t>(y) * 700 + x) * 3;
      const int light = pixels[at] + pixels[at + 1] + pixels[at + 2];
      if (x < 150 || x >= 550) borderLight += light;
      else pictureLight += light > 0;
    }
  }
  EXPECT_EQ(borderLight, 0);
  EXPECT_GT(pictureLight, 400 * 300 / 8);

  // S: the screen's picture (the display mode's 320 x 240) as a PNG; back in 5-6-5 its
  // CRC is that of the last presented picture.
  ASSERT_TRUE(s_.xdo(window, "key s"));
  std::string shot;
  waitUntil(
      [&] {
        for (const auto& entry : fs::directory_iterator(s_.file("pictures"))) shot = entry.path().string();
        return !shot.empty();
      },
      4000);
  ASSERT_FALSE(shot.empty()) << s_.errorText();
  const long frame = s_.log().back().index;
  char name[64];
  std::snprintf(name, sizeof name, "long-frame-%06ld.png", frame);
  EXPECT_EQ(fs::path(shot).filename().string(), name);
  pause(200);
  const std::string raw = s_.file("shot.rgb");
  ASSERT_EQ(std::system(("convert " + shot + " -depth 8 rgb:" + raw).c_str()), 0);
  const std::vector<uint8_t> shotRgb = bytesOf(raw);
  ASSERT_EQ(shotRgb.size(), 320u * 240u * 3u);
  std::vector<uint8_t> back(320 * 240 * 2);
  for (size_t i = 0; i < 320u * 240u; ++i) {
    const uint16_t p = static_cast<uint16_t>(((shotRgb[3 * i] >> 3) << 11) | ((shotRgb[3 * i + 1] >> 2) << 5) |
                                             (shotRgb[3 * i + 2] >> 3));
    back[2 * i] = static_cast<uint8_t>(p & 0xFF);
    back[2 * i + 1] = static_cast<uint8_t>(p >> 8);
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", crc32(0, back.data(), back.size()));
  EXPECT_EQ(crc, s_.log().back().crc);

  // F: full screen (the whole screen but for the frame this window manager keeps
  // round a dialog); Esc leaves it; F again and back; Esc from the window ends the movie.
  auto fullScreen = [&] {
    const auto [w, h] = geometryOf(s_, window);
    return w >= 1024 - 8 && h >= 768 - 24;
  };
  ASSERT_TRUE(s_.xdo(window, "key f"));
  EXPECT_TRUE(waitUntil(fullScreen, 3000));
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_TRUE(waitUntil([&] { return geometryOf(s_, window) == std::make_pair(700, 300); }, 3000));
  EXPECT_TRUE(s_.running());
  ASSERT_TRUE(s_.xdo(window, "key f"));
  EXPECT_TRUE(waitUntil(fullScreen, 3000));
  ASSERT_TRUE(s_.xdo(window, "key f"));
  EXPECT_TRUE(waitUntil([&] { return geometryOf(s_, window) == std::make_pair(700, 300); }, 3000));
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0) << s_.errorText();
}

// Space pauses mid-movie: nothing is presented and the audio position holds; Space
// resumes with the next frame, none dropped or counted late because of the pause.
TEST_F(WindowModeTest, PauseHoldsTheAudioClock) {
  const std::string window = startWindowed(s_.file("long.lub"), {"-np"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(waitForIndex(60));
  ASSERT_TRUE(s_.xdo(window, "key space"));
  const std::vector<PresentLine> before = settledLog();
  pause(1200);
  EXPECT_EQ(s_.log().size(), before.size());  // nothing presented while paused
  ASSERT_TRUE(s_.xdo(window, "key space"));
  ASSERT_TRUE(waitUntil([&] { return s_.log().size() > before.size() + 30; }, 4000));
  ASSERT_TRUE(s_.xdo(window, "key q"));
  EXPECT_EQ(s_.wait(), 0);

  const std::vector<PresentLine> log = s_.log();
  const PresentLine& last = before.back();
  const PresentLine& next = log[before.size()];
  EXPECT_GE(next.sinceMs - last.sinceMs, 1200);  // the pause took its time …
  EXPECT_LT(next.audioMs - last.audioMs, 80);    // … and no sound played meanwhile
  // A frame late because of the pause would be dropped right after it. A machine that
  // was already dropping frames before the pause (a sanitizer build under load) holds
  // that delay through it, so the check is made where the playback kept up before.
  ASSERT_GT(before.size(), 11u);
  if (before[before.size() - 11].dropped != last.dropped) {
    std::printf("the playback was dropping frames before the pause: not checked for drops after it\n");
    return;
  }
  EXPECT_EQ(next.index, last.index + 1);
  for (size_t i = before.size(); i < log.size() && i < before.size() + 10; ++i) {
    EXPECT_EQ(log[i].dropped, last.dropped) << "frame " << log[i].index;
    EXPECT_EQ(log[i].index, log[i - 1].index + 1);
  }
}

// Seeks forward and back in a compressed QEM movie and in a LUB movie with ADPCM sound:
// every picture after a seek is the straight playback's, and the sound from the
// target on is the straight stream's.
TEST_F(WindowModeTest, SeeksShowTheStraightPicturesAndPlayTheStraightSound) {
  for (const char* name : {"long.lub", "long.qem"}) {
    SCOPED_TRACE(name);
    const std::string movie = s_.file(name);
    const std::map<long, std::string> straight = straightCrcs(movie);
    ASSERT_GE(straight.size(), 480u);
    const std::string wav = s_.file("straight.wav");
    ASSERT_EQ(std::system(("'" + std::string(std::getenv("KORVEL_TOOL")) + "' audio " + movie + " " + wav).c_str()), 0);
    std::vector<uint8_t> stream = bytesOf(wav);
    ASSERT_GT(stream.size(), 44u);
    stream.erase(stream.begin(), stream.begin() + 44);
    const std::vector<uint64_t> offsets = streamOffsets(movie);
    ASSERT_EQ(offsets.size(), 481u);

    const std::string played = s_.file("played.raw");
    fs::remove(played);
    const std::string window =
        startWindowed(movie, {"-np"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played});
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitForIndex(30));
    ASSERT_TRUE(s_.xdo(window, "key Right"));  // 5 s on
    ASSERT_TRUE(waitForIndex(320));
    pause(700);
    const size_t mark = s_.log().size();
    ASSERT_TRUE(s_.xdo(window, "key Left"));  // 5 s back
    ASSERT_TRUE(waitForIndex(200, true, mark));
    pause(700);
    ASSERT_TRUE(s_.xdo(window, "key q"));
    EXPECT_EQ(s_.wait(), 0);

    const std::vector<PresentLine> log = s_.log();
    std::vector<long> targets;
    for (size_t i = 1; i < log.size(); ++i) {
      // A seek jumps far; a frame dropped as late leaves a gap of one or two.
      if (log[i].index >= 0 && std::labs(log[i].index - log[i - 1].index) > 30) targets.push_back(log[i].index);
      if (log[i].index < 0) continue;
      ASSERT_TRUE(straight.count(log[i].index));
      EXPECT_EQ(log[i].crc, straight.at(log[i].index)) << "frame " << log[i].index;
    }
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_GE(targets[0], 300);
    EXPECT_LT(targets[1], targets[0]);

    // The device's output holds, after each seek, the straight stream from the target's
    // sound on (a fifth of a second of it compared).
    const std::vector<uint8_t> output = bytesOf(played);
    const size_t compare = 38400;
    size_t from = 0;
    for (const long t : targets) {
      SCOPED_TRACE("seek to " + std::to_string(t));
      const uint64_t at = offsets[static_cast<size_t>(t)];
      ASSERT_LE(at + compare, stream.size());
      const size_t found = findSamples(output, stream.data() + at, compare, from);
      EXPECT_NE(found, std::string::npos) << "the sound from frame " << t << " was not played";
      if (found != std::string::npos) from = found + compare;
    }
  }
}

// 9 five times halves the written samples; M silences them.
TEST_F(WindowModeTest, VolumeAndMuteScaleTheWrittenSamples) {
  const std::string movie = s_.file("long.lub");
  const std::string wav = s_.file("straight.wav");
  ASSERT_EQ(std::system(("'" + std::string(std::getenv("KORVEL_TOOL")) + "' audio " + movie + " " + wav).c_str()), 0);
  std::vector<uint8_t> stream = bytesOf(wav);
  stream.erase(stream.begin(), stream.begin() + 44);
  const std::string played = s_.file("volume.raw");
  const std::string window = startWindowed(movie, {"-np"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(waitForIndex(20));
  ASSERT_TRUE(s_.xdo(window, "key 9 9 9 9 9"));
  pause(3000);  // what was written before at full volume has been played
  const size_t halfEnd = bytesOf(played).size();
  ASSERT_TRUE(s_.xdo(window, "key m"));
  pause(3000);
  ASSERT_TRUE(s_.xdo(window, "key q"));
  EXPECT_EQ(s_.wait(), 0);
  const std::vector<uint8_t> output = bytesOf(played);
  ASSERT_GT(halfEnd, 96000u);

  // A stretch just before M: the straight stream at half, somewhere.
  const std::vector<uint8_t> heard(output.begin() + static_cast<std::ptrdiff_t>(halfEnd - 48000),
                                   output.begin() + static_cast<std::ptrdiff_t>(halfEnd - 48000 + 8192));
  const std::vector<uint8_t> half = scaled(stream, 50);
  EXPECT_NE(findSamples(half, heard.data(), heard.size()), std::string::npos) << "not the stream at 50 %";
  EXPECT_EQ(findSamples(stream, heard.data(), heard.size()), std::string::npos) << "the stream at full volume";
  // The last half second before Q: silence, while frames went on being presented.
  ASSERT_GT(output.size(), halfEnd + 96000);
  EXPECT_TRUE(std::all_of(output.end() - 96000, output.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_GE(s_.log().back().index, 300);
}

// A file dropped on the window plays once the current movie stops.
TEST_F(WindowModeTest, DroppedFilePlaysNext) {
  const std::string window = startWindowed(s_.movie("a.gor"), {});  // paused on its preview
  ASSERT_FALSE(window.empty());
  std::string why;
  ASSERT_TRUE(dropFilesOnWindow(s_.x().display(), window, {s_.movie("b.gor")}, why)) << why;
  pause(300);
  EXPECT_EQ(playbacksOf(s_.log()).size(), 1u);  // not before the current one stops
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  const std::string next = s_.waitForWindow("b");
  ASSERT_FALSE(next.empty()) << s_.errorText();
  ASSERT_TRUE(s_.xdo(next, "key space"));
  ASSERT_TRUE(waitUntil([&] { return playbacksOf(s_.log()).size() == 2 && s_.log().back().index == 14; }, 5000));
  ASSERT_TRUE(s_.xdo(next, "key Escape"));
  EXPECT_EQ(s_.wait(), 0);
  const std::vector<std::vector<long>> playbacks = playbacksOf(s_.log());
  ASSERT_EQ(playbacks.size(), 2u);
  EXPECT_EQ(playbacks[0], std::vector<long>{-1});
  EXPECT_EQ(playbacks[1].size(), 16u);  // b.gor: its preview and 15 frames
}

}  // namespace
}  // namespace korvel::test
