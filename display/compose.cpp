#include "display/compose.h"

#include <algorithm>

#include "display/display_device.h"
#include "platform/clock.h"

namespace korvel {

ComposePlan composePlan(const PlayerSettings& settings, const DisplayLayout& layout, int32_t width, int32_t height) {
  ComposePlan p;
  p.gridSide = std::clamp<int32_t>(settings.gridSide, 1, 6);
  // Only 0 and 1 come from the panel; any other value runs the cascade like 1, so that
  // every copy is redrawn for every frame.
  p.cascade = settings.cascade != 0;
  p.bltWait = settings.bltWait == 1;
  p.overlay = settings.overlay == 1;
  if (p.overlay) {
    p.cellWidth = width;
    p.cellHeight = height;
  } else {
    p.cellWidth = layout.copyWidth;
    p.cellHeight = layout.copyHeight;
    p.cornerX = layout.originX;
    p.cornerY = layout.originY;
  }
  p.stretchTarget = {layout.originX, layout.originY, layout.originX + layout.copyWidth,
                     layout.originY + layout.copyHeight};
  p.stretchSource = {0, 0, width, height};
  return p;
}

void composeScreen(const DisplayOps& ops, const ComposeSurfaces& s, const ComposePlan& p, int32_t preview,
                   int32_t stretch) {
  if (s.draw == nullptr) return;
  const int32_t n = p.gridSide;
  const int32_t cw = p.cellWidth, ch = p.cellHeight;
  const int32_t bx = p.cornerX, by = p.cornerY;
  auto pause = [&] {
    if (p.bltWait) sleepMs(1);
  };

  // From the last row up, and within a row first the shift and then the cell from the
  // row above: every cell is read before it is overwritten, also on one surface.
  if (n > 1 && preview == 0 && p.cascade && s.cascadeSource != nullptr) {
    for (int32_t r = n - 1; r >= 0; --r) {
      pause();
      ops.bltFast(s.draw, bx + cw, by + r * ch, s.cascadeSource,
                  DisplayRect{bx, by + r * ch, bx + (n - 1) * cw, by + (r + 1) * ch});
      if (r > 0) {
        pause();
        ops.bltFast(s.draw, bx, by + r * ch, s.cascadeSource,
                    DisplayRect{bx + (n - 1) * cw, by + (r - 1) * ch, bx + n * cw, by + r * ch});
      }
    }
  }
  if (!p.overlay && stretch == 1 && s.frame != nullptr)
    ops.blt(s.draw, p.stretchTarget, s.frame, p.stretchSource);
  if (n == 1) return;
  if (p.cascade && preview == 0) return;

  DisplayRect f{bx, by, bx + cw, by + ch};
  for (int32_t i = 1; i < n; ++i) {
    pause();
    ops.bltFast(s.draw, f.left + i * cw, f.top, s.draw, f);
  }
  f.right += (n - 1) * cw;
  for (int32_t j = 1; j < n; ++j) {
    pause();
    ops.bltFast(s.draw, f.left, f.top + j * ch, s.draw, f);
  }
}

void composeScreen(int32_t preview, int32_t stretch) {
  const DisplayDevice& d = displayDevice;
  const ComposeSurfaces surfaces{d.frameSurface, d.drawSurface, d.cascadeSource};
  composeScreen(displayOps(), surfaces, composePlan(playerSettings, displayLayout, d.width, d.height), preview,
                stretch);
}

void presentScreen() {
  const DisplayDevice& d = displayDevice;
  if (playerSettings.benchMode == 1) {
    // Nothing is flipped: the picture stays where it was drawn. The frame may land in
    // the first cell before the cascade moves the rows (overlay, software scaling), so
    // the cascade reads the picture presented last from a surface of its own, as after a
    // flip; here that surface takes a copy of the grid.
    const ComposePlan p = composePlan(playerSettings, displayLayout, d.width, d.height);
    if (p.cascade && p.gridSide > 1 && d.cascadeSource != nullptr && d.drawSurface != nullptr &&
        d.cascadeSource != d.drawSurface) {
      const int32_t n = p.gridSide;
      displayOps().bltFast(d.cascadeSource, p.cornerX, p.cornerY, d.drawSurface,
                           DisplayRect{p.cornerX, p.cornerY, p.cornerX + n * p.cellWidth, p.cornerY + n * p.cellHeight});
    }
    return;
  }
  DisplaySurface* front = playerSettings.overlay == 1 ? d.pictureSurface : d.primarySurface;
  if (front != nullptr) displayOps().flip(front);
}

}  // namespace korvel
