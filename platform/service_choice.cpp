// The platform services in use, and what stands in for each until an edition chooses:
// no display, no sound device, an empty event queue and a headless window. The core
// thus links and runs with no backend at all; it plays nothing visible or audible.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/termination.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace korvel {

namespace {

// Display: every call fails as a display without the mode or surface asked for.
int noCreate(DisplayObject**) { return kDisplayUnsupported; }
int noBind(DisplayObject*, Window*) { return kDisplayUnsupported; }
int noMode(DisplayObject*, int32_t, int32_t, int32_t) { return kDisplayUnsupported; }
// The out pointer is left as it was, here and in noCreate and noAttached, so a caller must go by
// the returned code and not by the pointer.
int noSurface(DisplayObject*, const SurfaceRequest&, DisplaySurface**) { return kDisplayUnsupported; }
int noAttached(DisplaySurface*, DisplaySurface**) { return kDisplayUnsupported; }
int noFormat(DisplaySurface*, PixelMasks*) { return kDisplayUnsupported; }
int noFill(DisplaySurface*, uint16_t) { return kDisplayUnsupported; }
int noBlt(DisplaySurface*, const DisplayRect&, DisplaySurface*, const DisplayRect&) { return kDisplayUnsupported; }
int noBltFast(DisplaySurface*, int32_t, int32_t, DisplaySurface*, const DisplayRect&) { return kDisplayUnsupported; }
int noLock(DisplaySurface*, uint16_t**, int32_t*) { return kDisplayUnsupported; }
int noSurfaceCall(DisplaySurface*) { return kDisplayUnsupported; }
int noOverlay(DisplaySurface*, const DisplayRect&, DisplaySurface*, const DisplayRect&) { return kDisplayUnsupported; }
int noObjectCall(DisplayObject*) { return kDisplayUnsupported; }
int noRead(DisplayObject*, uint16_t*) { return kDisplayUnsupported; }
int noSize(DisplayObject*, int32_t* w, int32_t* h) {
  if (w != nullptr) *w = 0;
  if (h != nullptr) *h = 0;
  return kDisplayUnsupported;
}
const DisplayOps kNoDisplay = {"none",   noCreate,      noBind,        noMode,    noSurface,  noAttached,
                               noFormat, noFill,        noBlt,         noBltFast, noLock,     noSurfaceCall,
                               noSurfaceCall, noOverlay, noSurfaceCall, noObjectCall, noRead, noSize, nullptr};

// Sound: there is no device; nothing else is reached without one.
void* noDevice() { return nullptr; }
// 0 is failure in the sound calls; this one function fills the cooperative level, primary play and
// stream play entries.
int noSoundCall(void*) { return 0; }
void* noPrimary(void*) { return nullptr; }
int noRate(void*, uint32_t) { return 0; }
void noVoid(void*) {}
void* noStream(void*, uint32_t) { return nullptr; }
int noPosition(void*, uint32_t) { return 0; }
// Fails without touching the SoundParts, so after a 0 they hold nothing to write through.
int noSoundLock(void*, uint32_t, uint32_t, SoundParts*) { return 0; }
void noUnlock(void*, const SoundParts&) {}
uint32_t noCursor(void*) { return 0; }
uint64_t noPlayed(void*) { return 0; }
const SoundOps kNoSound = {"none",      noDevice,  noSoundCall, noPrimary, noRate,   noSoundCall, noVoid,
                           noStream,    noPosition, noSoundLock, noUnlock, noSoundCall, noVoid, noCursor,
                           noPlayed,    noVoid,    noVoid,      noVoid};

// Events: nothing ever arrives; a wait sleeps its time out.
bool noPeek() { return false; }
// A default Event has kind None, the same answer the SDL queue gives when it is empty.
Event noTake() { return Event{}; }
// Sleeping the full time keeps a loop that polls and then waits from spinning at full processor
// load.
void noWait(uint32_t timeoutMs) { sleepMs(timeoutMs); }
const EventOps kNoEvents{noPeek, noTake, noWait};

// Window: one headless window.
char headlessWindow;
// The address serves only as a non-null handle: there is no Window object behind it, so it must
// not be dereferenced. Repeated calls give the same pointer, and destroying it frees nothing.
Window* headlessCreate() { return reinterpret_cast<Window*>(&headlessWindow); }
void headlessVoid(Window*) {}
// Showing succeeds although nothing appears, as the SDL window does when it has no display.
int headlessShow(Window*) { return 1; }
void headlessCursor(Window*, bool) {}
// The arguments are still checked, so a null picture or a zero width gives 0 even though no icon
// is set.
int headlessIcon(Window* w, const uint8_t* rgba, int32_t width, int32_t height) {
  return w != nullptr && rgba != nullptr && width > 0 && height > 0 ? 1 : 0;
}
bool headlessHasDisplay(const Window*) { return false; }
void headlessSize(const Window*, int32_t* w, int32_t* h) {
  if (w != nullptr) *w = 0;
  if (h != nullptr) *h = 0;
}
const char* headlessDriver(const Window*) { return "none"; }
int headlessShowWindowed(Window*, int32_t, int32_t) { return 1; }
int headlessSetFullScreen(Window*, bool) { return 1; }
void headlessTitle(Window*, const char*) {}
// Stays true even after headlessSetFullScreen(false) has returned 1, since no state is kept.
bool headlessIsFullScreen(const Window*) { return true; }
const WindowOps kHeadless = {"headless",   headlessCreate, headlessVoid,       headlessShow, headlessVoid,
                             headlessCursor, headlessIcon, headlessHasDisplay, headlessSize, headlessDriver,
                             headlessShowWindowed, headlessSetFullScreen, headlessTitle, headlessIsFullScreen};

// Null means that nothing was chosen. The tables are not owned or copied, so whatever is installed
// must outlive its use.
std::atomic<const DisplayOps*> displayChoice{nullptr};
std::atomic<const SoundOps*> soundChoice{nullptr};
std::atomic<const EventOps*> eventChoice{nullptr};
std::atomic<const WindowOps*> windowChoice{nullptr};
std::atomic<const MessageBoxOps*> boxChoice{nullptr};

// The acquire load pairs with the release store in the use functions: a thread that sees the new
// pointer also sees the table's contents written before it. A reference already returned keeps
// naming the old table after a later change.
template <typename T>
const T& chosen(const std::atomic<const T*>& choice, const T& fallback) {
  const T* ops = choice.load(std::memory_order_acquire);
  return ops != nullptr ? *ops : fallback;
}

// Only the exact value 1 suppresses boxes; "0", "true" or an empty value do not. The environment
// is read again for each message.
bool boxesSuppressed() {
  const char* value = std::getenv("KORVEL_NO_MESSAGE_BOX");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

void useDisplayOps(const DisplayOps* ops) { displayChoice.store(ops, std::memory_order_release); }
const DisplayOps& displayOps() { return chosen(displayChoice, kNoDisplay); }

void useSoundOps(const SoundOps* ops) { soundChoice.store(ops, std::memory_order_release); }
const SoundOps& soundOps() { return chosen(soundChoice, kNoSound); }

void useEventOps(const EventOps* ops) { eventChoice.store(ops, std::memory_order_release); }
const EventOps& events() { return chosen(eventChoice, kNoEvents); }

void useWindowOps(const WindowOps* ops) { windowChoice.store(ops, std::memory_order_release); }
const WindowOps& windowOps() { return chosen(windowChoice, kHeadless); }

// Each window call looks the table up afresh, so a handle must be used and destroyed under the
// table that created it. The SDL functions read fields of the Window, which the headless handle
// does not have.
Window* windowCreate() { return windowOps().create(); }
void windowDestroy(Window* window) { windowOps().destroy(window); }
int windowShowFullScreen(Window* window) { return windowOps().showFullScreen(window); }
void windowHide(Window* window) { windowOps().hide(window); }
void windowShowCursor(Window* window, bool visible) { windowOps().showCursor(window, visible); }
int windowSetIcon(Window* window, const uint8_t* rgba, int32_t width, int32_t height) {
  return windowOps().setIcon(window, rgba, width, height);
}
bool windowHasDisplay(const Window* window) { return windowOps().hasDisplay(window); }
void windowSize(const Window* window, int32_t* width, int32_t* height) { windowOps().size(window, width, height); }
const char* windowVideoDriver(const Window* window) { return windowOps().videoDriver(window); }
int windowShowWindowed(Window* window, int32_t width, int32_t height) {
  // Taken once, so that the null test and the call use the same table even if another is installed
  // in between. Without a windowed entry the size is dropped and the window goes full screen.
  const WindowOps& ops = windowOps();
  return ops.showWindowed != nullptr ? ops.showWindowed(window, width, height) : ops.showFullScreen(window);
}
int windowSetFullScreen(Window* window, bool on) {
  const WindowOps& ops = windowOps();
  // A table without this entry reports success and changes nothing.
  return ops.setFullScreen != nullptr ? ops.setFullScreen(window, on) : 1;
}
void windowSetTitle(Window* window, const char* title) {
  const WindowOps& ops = windowOps();
  if (ops.setTitle != nullptr) ops.setTitle(window, title);
}
bool windowIsFullScreen(const Window* window) {
  const WindowOps& ops = windowOps();
  // A missing entry counts as full screen, in line with the fallback in windowShowWindowed.
  return ops.isFullScreen == nullptr || ops.isFullScreen(window);
}

void useMessageBoxOps(const MessageBoxOps* ops) { boxChoice.store(ops, std::memory_order_release); }

void showMessageBox(const char* text) {
  if (text == nullptr) return;
  // Written before any box is considered, so the text is still available when boxes are suppressed
  // or cannot be shown.
  std::fprintf(stderr, "%s: %s\n", kMessageBoxCaption, text);
  std::fflush(stderr);
  // A program asked to terminate shows no box that would hold it up.
  if (boxesSuppressed() || terminationSignal() != 0) return;
  const MessageBoxOps* ops = boxChoice.load(std::memory_order_acquire);
  if (ops != nullptr) ops->show(text);
}

}  // namespace korvel
