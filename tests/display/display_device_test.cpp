/*
 * Opens the display over the in-memory backend under different settings and checks what is left
 * behind: the logged calls, the surface behind each role and the last error text. Tests prepare
 * settings with configure, which makes no display call, then run openAll, which stops at the first
 * step that fails. Injected failures, pixel masks and the call log live outside the fixture, so
 * they have to be set before the calls they affect, and the log read before it is cleared. The
 * last tests go past the setup to presenting and locking.
 */
#include <string>

#include "display_fixture.h"

namespace korvel {
namespace {

struct FailureCase {
  const char* name;
  const char* call;
  // Counts from 1 among calls of the same name: CreateSurface 1 makes the primary surface, 2 the
  // picture surface.
  int32_t nth;
  int32_t overlay;
  const char* message;
};

// The overlay flag decides what a repeated call means. Without it the first GetAttachedSurface
// fetches the primary's back buffer; with it the primary has none, so the first and second fetches
// both belong to the overlay and carry different messages.
const FailureCase kFailures[] = {
    {"create", "DirectDrawCreate", 1, 0, "DirectDrawCreate error"},
    {"cooperative_level", "SetCooperativeLevel", 1, 0, "DirectDraw SetCooperativeLevel error"},
    {"mode", "SetDisplayMode", 1, 0, "DirectDraw SetDisplayMode error"},
    {"primary", "CreateSurface", 1, 0, "DirectDraw CreateSurface error"},
    {"primary_back_buffer", "GetAttachedSurface", 1, 0, "DirectDraw GetAttachedSurface error"},
    {"offscreen", "CreateSurface", 2, 0, "DirectDraw CreateSurface(offscreenplain or overlay) error"},
    {"overlay", "CreateSurface", 2, 1, "DirectDraw CreateSurface(offscreenplain or overlay) error"},
    {"overlay_back_first", "GetAttachedSurface", 1, 1, "DirectDraw GetAttachedSurface for overlay error"},
    {"overlay_back_second", "GetAttachedSurface", 2, 1, "DirectDraw GetAttachedSurface3 for overlay error"},
    {"pixel_format", "GetSurfaceDesc", 1, 0, "GetSurfaceDesc error"},
    {"overlay_placement", "UpdateOverlay", 1, 1, "DirectDraw UpdateOverlay error"},
};

// DisplayTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DisplayFailureTest : public DisplayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DisplayFailureTest, EndsTheSetupWithItsMessageAndClosesCleanly) {
  const FailureCase& c = GetParam();
  DisplaySetup s;
  s.overlay = c.overlay;
  s.gridSide = 2;
  configure(s);
  failDisplayCall(c.call, c.nth);
  EXPECT_EQ(openAll(), 0);
  ASSERT_NE(lastError(), nullptr);
  EXPECT_STREQ(lastError(), c.message);
  // The failed step is the last display call of the setup.
  ASSERT_FALSE(displayCallLog().empty());
  EXPECT_EQ(displayCallLog().back().name, c.call);
  // Closing has to cope with a setup that stopped at any row's step, when some surfaces exist and
  // others were never made.
  closeDisplay();
  EXPECT_EQ(displayDevice.directDraw, nullptr);
  EXPECT_EQ(displayDevice.primarySurface, nullptr);
  EXPECT_EQ(displayDevice.pictureSurface, nullptr);
  closeDisplay();  // a second close is harmless
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, DisplayFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

struct MaskCase {
  PixelMasks masks;
  int32_t rgb555;       // expected, or -1 for a refused layout
  const char* message;  // for a refused layout
};

TEST_F(DisplayTest, PixelLayoutFromTheMasks) {
  // Refused masks are reported in hexadecimal with at least four digits: 0x000000FF appears as
  // 00FF, while 0x00FF0000 keeps its six digits.
  const MaskCase cases[] = {
      {{0xF800, 0x07E0, 0x001F}, 0, nullptr},
      {{0x7C00, 0x03E0, 0x001F}, 1, nullptr},
      {{0x001F, 0x07E0, 0xF800}, -1, "unknown RGB:001F,07E0,F800"},
      {{0x00FF0000, 0x0000FF00, 0x000000FF}, -1, "unknown RGB:FF0000,FF00,00FF"},
  };
  for (const MaskCase& c : cases) {
    resetMemoryDisplay();
    closeDisplay();
    // Cleared so that a refusal message can only come from this case.
    clearLastError();
    setMemoryPixelMasks(c.masks.red, c.masks.green, c.masks.blue);
    configure(DisplaySetup{});
    const int ok = openAll();
    if (c.rgb555 >= 0) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(displayDevice.rgb555, c.rgb555);
    } else {
      EXPECT_EQ(ok, 0);
      ASSERT_NE(lastError(), nullptr);
      EXPECT_STREQ(lastError(), c.message);
      // The description call itself succeeded here; its masks were refused, and the setup went no
      // further.
      EXPECT_EQ(displayCallLog().back().name, "GetSurfaceDesc");
    }
  }
}

TEST_F(DisplayTest, SurfacesOfEachMode) {
  struct Case {
    int32_t overlay, scale, gridSide;
    const char* primary;
    const char* picture;
  };
  // The offscreen picture keeps the movie's 128x120 whatever the zoom or grid. The overlay holds
  // the whole grid at movie size: 6 × 128 = 768 by 6 × 120 = 720.
  const Case cases[] = {
      {0, 1, 1, "primary 0x0 back 1", "offscreen 128x120 back 0"},
      {0, 3, 6, "primary 0x0 back 1", "offscreen 128x120 back 0"},
      {1, 1, 6, "primary 0x0 back 0", "overlay 768x720 back 2"},
  };
  for (const Case& c : cases) {
    closeDisplay();
    // The log has to start empty for each case, or made would also hold the previous case's
    // surfaces.
    resetMemoryDisplay();
    DisplaySetup s;
    s.screenW = 800;
    s.screenH = 600;
    s.overlay = c.overlay;
    s.scale = c.scale;
    s.gridSide = c.gridSide;
    configure(s);
    ASSERT_EQ(openAll(), 1) << lastError();
    std::vector<std::string> made;
    for (const DisplayCall& call : displayCallLog())
      if (call.name == "CreateSurface") made.push_back(call.detail);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], c.primary);
    EXPECT_EQ(made[1], c.picture);
    EXPECT_EQ(displayCallCount("GetAttachedSurface"), c.overlay ? 2 : 1);
  }
}

TEST_F(DisplayTest, SurfaceRoles) {
  struct Case {
    int32_t overlay, benchMode;
    // Members are named rather than surfaces because the surfaces exist only after openAll and are
    // made anew for each case.
    DisplaySurface* DisplayDevice::*frame;
    DisplaySurface* DisplayDevice::*draw;
    DisplaySurface* DisplayDevice::*cascade;
  };
  // Keep an overlay row last: the check after the loop reads the surfaces that the final setup
  // left open.
  const Case cases[] = {
      {0, 0, &DisplayDevice::pictureSurface, &DisplayDevice::backBuffer, &DisplayDevice::primarySurface},
      {1, 0, &DisplayDevice::overlayDraw, &DisplayDevice::overlayDraw, &DisplayDevice::pictureSurface},
      // The benchmark draws on the visible surface; the cascade reads a back buffer that
      // keeps the picture presented last.
      {0, 1, &DisplayDevice::pictureSurface, &DisplayDevice::primarySurface, &DisplayDevice::backBuffer},
      {1, 1, &DisplayDevice::pictureSurface, &DisplayDevice::pictureSurface, &DisplayDevice::overlayBack},
  };
  for (const Case& c : cases) {
    closeDisplay();
    DisplaySetup s;
    s.overlay = c.overlay;
    s.benchMode = c.benchMode;
    configure(s);
    ASSERT_EQ(openAll(), 1);
    SCOPED_TRACE(testing::Message() << "overlay " << c.overlay << " bench " << c.benchMode);
    // Without this, a role and its expected surface could both be null and still compare equal.
    ASSERT_NE(displayDevice.*c.frame, nullptr);
    EXPECT_EQ(displayDevice.frameSurface, displayDevice.*c.frame);
    EXPECT_EQ(displayDevice.drawSurface, displayDevice.*c.draw);
    EXPECT_EQ(displayDevice.cascadeSource, displayDevice.*c.cascade);
  }
  // Both fetches of the overlay's back buffer name the same buffer.
  EXPECT_EQ(displayDevice.overlayBack, displayDevice.overlayDraw);
}

TEST_F(DisplayTest, OverlayIsPlacedOverTheGridAndOnlyItFlips) {
  DisplaySetup s;
  s.overlay = 1;
  s.gridSide = 2;
  s.scale = 2;
  s.wideSource = 0;
  configure(s);
  ASSERT_EQ(openAll(), 1);
  const DisplayCall* update = nullptr;
  for (const DisplayCall& c : displayCallLog())
    if (c.name == "UpdateOverlay") update = &c;
  ASSERT_NE(update, nullptr);
  // 256 × 240 copies, a 512 × 480 grid at (64, 0).
  EXPECT_EQ(update->detail, "(0,0,256,240) over 1 (64,0,576,480)");
  // update points into the call log, so the id is copied out before the log is cleared.
  const int32_t overlayId = update->surface;
  clearDisplayCallLog();
  presentScreen();
  ASSERT_EQ(displayCallCount("Flip"), 1);
  EXPECT_EQ(displayCallLog().back().surface, overlayId);
  // Stricter than counting flips: no call of any kind while presenting may name surface 1, the
  // primary.
  for (const DisplayCall& c : displayCallLog()) EXPECT_NE(c.surface, 1) << "the primary is never flipped";
}

TEST_F(DisplayTest, LockThatFailsOnceLeavesTheMessageAlone) {
  setUp(DisplaySetup{});
  setLastError("earlier text");
  failDisplayCall("Lock", 1);
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;
  // One failure is enough to return 0, so lockDrawSurface does not retry by itself.
  EXPECT_EQ(lockDrawSurface(&pixels, &pitch), 0);
  EXPECT_STREQ(lastError(), "earlier text");
  EXPECT_EQ(lockDrawSurface(&pixels, &pitch), 1);
  EXPECT_NE(pixels, nullptr);
  // The pitch is in pixels and at least the surface's width.
  EXPECT_GE(pitch, 640);
  unlockDrawSurface();
}

TEST_F(DisplayTest, LockThatKeepsFailingGivesUpAndDrawsNothing) {
  DisplaySetup s;
  s.scale = 2;
  setUp(s);
  // scaleFrame is the path under test, so the layout must have chosen software scaling: a wide
  // source at zoom 2.
  ASSERT_EQ(displayLayout.softwareScale, 1);
  FakeClock::now = 1000;
  // This clock moves only when something sleeps, so the retry wait runs without real delay and its
  // length can be measured exactly.
  setClockForTests(&FakeClock::ops);
  failDisplayCall("Lock", 1, -1);
  std::vector<uint16_t> frame = patternFrame(128, 120);
  scaleFrame(frame.data());
  // The clock override is global and would otherwise reach later tests.
  setClockForTests(nullptr);
  EXPECT_GE(FakeClock::now - 1000, kLockRetryLimitMs);
  EXPECT_LE(FakeClock::now - 1000, kLockRetryLimitMs + 1);
  EXPECT_EQ(displayCallCount("Unlock"), 0);
  // Ends the injected Lock failures so that the picture can be composed and read back.
  resetMemoryDisplay();
  composeScreen(0, 0);
  presentScreen();
  // patternFrame never yields 0, so a single pixel drawn despite the failed lock would show here.
  for (uint16_t p : visible()) ASSERT_EQ(p, 0);
}

}  // namespace
}  // namespace korvel
