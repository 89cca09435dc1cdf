#include "display/display_layout.h"

#include <algorithm>

namespace korvel {

DisplayLayout displayLayout;

DisplayLayout computeLayout(const PlayerSettings& settings, const MovieInfo& movie) {
  DisplayLayout layout;
  // The grid side is 1 to 6 from every settings source; hold it there so that no later
  // division or loop can meet 0.
  const int64_t n = std::clamp<int64_t>(settings.gridSide, 1, 6);
  const int64_t screenW = std::max<int64_t>(settings.screenWidth, 0);
  const int64_t screenH = std::max<int64_t>(settings.screenHeight, 0);
  // 64-bit sums: a zoom from the command line may be any 32-bit number.
  const int64_t scale = std::max<int64_t>(settings.scale, 0);
  int64_t totalW;
  int64_t totalH;
  bool clamped = false;
  if (settings.wide == 1) {
    totalW = screenW;
    totalH = screenH;
  } else {
    const int64_t copyW = movie.wideSource == 1 ? (scale * movie.width * 5) / 4 : scale * movie.width;
    totalW = copyW * n;
    totalH = scale * movie.height * n;
    if (totalW > screenW) {
      totalW = screenW;
      clamped = true;
    }
    if (totalH > screenH) {
      totalH = screenH;
      clamped = true;
    }
  }
  layout.originX = static_cast<int32_t>((screenW - totalW) / 2);
  layout.originY = static_cast<int32_t>((screenH - totalH) / 2);
  layout.copyWidth = static_cast<int32_t>(totalW / n);
  layout.copyHeight = static_cast<int32_t>(totalH / n);
  layout.softwareScale = (settings.wide == 0 && movie.wideSource == 1 && !clamped &&
                          settings.scale <= 3 && settings.overlay == 0)
                             ? 1
                             : 0;
  return layout;
}

void computeLayout() { displayLayout = computeLayout(playerSettings, theMovie.info); }

}  // namespace korvel
