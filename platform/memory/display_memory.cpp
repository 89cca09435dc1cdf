/*
 * Puts a log and switchable failures in front of the software surfaces. Each logged operation goes
 * through call(), which either returns an armed failure or runs the soft function, and records the
 * result in both cases. The log, the armed failures and the reported pixel masks live in one
 * static state shared by the whole process, so a test resets it first, arms its failures, runs the
 * code and then reads the log.
 */
#include "platform/memory/display_memory.h"

#include <cstdio>
#include <map>

#include "platform/memory/memory_backend.h"
#include "platform/soft_surfaces.h"

namespace korvel {

namespace {

struct Failure {
  int32_t seen = 0;     // calls of the name since the failure was armed
  int32_t first = 0;    // the first failing call, counted from 1
  int32_t times = 0;    // < 0: for ever
};

// The masks start as 5-6-5: five bits of red at the top, six of green, five of blue.
struct MemoryDisplayState {
  std::vector<DisplayCall> log;
  std::map<std::string, Failure> failures;
  PixelMasks masks{0xF800, 0x07E0, 0x001F};
};

MemoryDisplayState& state() {
  static MemoryDisplayState s;
  return s;
}

// Counts only calls whose name has a failure armed. The entry stays after its failures are used
// up, and later calls succeed.
bool shouldFail(const char* name) {
  auto it = state().failures.find(name);
  if (it == state().failures.end()) return false;
  Failure& f = it->second;
  const int32_t n = ++f.seen;
  if (n < f.first) return false;
  // With first 3 and times 2, calls 3 and 4 fail and call 5 runs. With times 0 none fails.
  return f.times < 0 || n < f.first + f.times;
}

// 0 in the log means no surface.
int32_t idOf(const DisplaySurface* s) { return s != nullptr ? s->id : 0; }

// Four numbers of up to 11 characters and five signs make 49, which fits the buffer.
std::string rectText(const DisplayRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}

int record(const char* name, int32_t surface, std::string detail, int result) {
  state().log.push_back({name, surface, std::move(detail), result});
  return result;
}

// Runs the call unless a test made this one fail, and logs it either way.
template <typename F>
int call(const char* name, int32_t surface, std::string detail, F&& body) {
  // The body is not run here, so a failed Release leaves the surface alive and a failed Flip
  // changes nothing.
  if (shouldFail(name)) return record(name, surface, std::move(detail), kDisplayFailed);
  return record(name, surface, std::move(detail), body());
}

int memCreate(DisplayObject** out) {
  return call("DirectDrawCreate", 0, "", [&] { return softCreate(out); });
}

// The window is ignored; just the object is checked.
int memSetCooperativeLevel(DisplayObject* object, Window*) {
  return call("SetCooperativeLevel", 0, "", [&] { return object != nullptr ? kDisplayOk : kDisplayInvalid; });
}

int memSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits) {
  char d[48];
  std::snprintf(d, sizeof d, "%dx%dx%d", width, height, bits);
  return call("SetDisplayMode", 0, d, [&] { return softSetDisplayMode(object, width, height, bits); });
}

int memCreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out) {
  static const char* kKinds[] = {"primary", "offscreen", "overlay"};
  char d[80];
  std::snprintf(d, sizeof d, "%s %dx%d back %d", kKinds[request.kind % 3], request.width, request.height,
                request.backBufferCount);
  // Cleared before the call, since an armed failure skips the soft function and would otherwise
  // leave the caller's old pointer in place.
  if (out != nullptr) *out = nullptr;
  int r = call("CreateSurface", 0, d, [&] { return softCreateSurface(object, request, out); });
  // The id exists only once the surface does, so the entry is logged with 0 and filled in
  // afterwards. A failed creation keeps 0.
  if (r == kDisplayOk) state().log.back().surface = idOf(*out);
  return r;
}

int memGetAttachedSurface(DisplaySurface* front, DisplaySurface** out) {
  if (out != nullptr) *out = nullptr;
  return call("GetAttachedSurface", idOf(front), "", [&] { return softGetAttachedSurface(front, out); });
}

int memGetPixelFormat(DisplaySurface* surface, PixelMasks* out) {
  return call("GetSurfaceDesc", idOf(surface), "", [&] {
    int r = softGetPixelFormat(surface, out);
    // The soft call decides success; the masks a test has set then replace its answer.
    if (r == kDisplayOk) *out = state().masks;
    return r;
  });
}

// Logged as "Blt" like memBlt, so both share one failure count; the detail tells them apart, as in
// "fill 001F".
int memColorFill(DisplaySurface* surface, uint16_t colour) {
  char d[24];
  std::snprintf(d, sizeof d, "fill %04X", colour);
  return call("Blt", idOf(surface), d, [&] { return softColorFill(surface, colour); });
}

int memBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
           const DisplayRect& sourceRect) {
  std::string d = rectText(targetRect) + " from " + std::to_string(idOf(source)) + " " + rectText(sourceRect);
  return call("Blt", idOf(target), d, [&] { return softBlt(target, targetRect, source, sourceRect); });
}

int memBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source, const DisplayRect& sourceRect) {
  std::string d = "at " + std::to_string(x) + "," + std::to_string(y) + " from " + std::to_string(idOf(source)) +
                  " " + rectText(sourceRect);
  return call("BltFast", idOf(target), d, [&] { return softBltFast(target, x, y, source, sourceRect); });
}

int memLock(DisplaySurface* surface, uint16_t** pixels, int32_t* pitchBytes) {
  return call("Lock", idOf(surface), "", [&] { return softLock(surface, pixels, pitchBytes); });
}

int memUnlock(DisplaySurface* surface) {
  return call("Unlock", idOf(surface), "", [&] { return softUnlock(surface); });
}

int memFlip(DisplaySurface* front) {
  return call("Flip", idOf(front), "", [&] { return softFlip(front); });
}

int memUpdateOverlay(DisplaySurface* overlay, const DisplayRect& sourceRect, DisplaySurface* primary,
                     const DisplayRect& targetRect) {
  std::string d = rectText(sourceRect) + " over " + std::to_string(idOf(primary)) + " " + rectText(targetRect);
  return call("UpdateOverlay", idOf(overlay), d,
              [&] { return softUpdateOverlay(overlay, sourceRect, primary, targetRect); });
}

int memReleaseSurface(DisplaySurface* surface) {
  // idOf is evaluated before the body runs, while the surface still exists. Objects are logged
  // under "Release" too and count towards the same failure.
  return call("Release", idOf(surface), "", [&] { return softReleaseSurface(surface); });
}

int memReleaseObject(DisplayObject* object) {
  return call("Release", 0, "object", [&] { return softReleaseObject(object); });
}

// The entries are positional and must follow the order of DisplayOps. The two soft functions near
// the end are entered directly, so their calls are neither logged nor made to fail.
const DisplayOps kMemoryOps = {
    "memory",          memCreate,         memSetCooperativeLevel, memSetDisplayMode, memCreateSurface,
    memGetAttachedSurface, memGetPixelFormat, memColorFill,       memBlt,            memBltFast,
    memLock,           memUnlock,         memFlip,                memUpdateOverlay,  memReleaseSurface,
    memReleaseObject,  softReadVisiblePacked, softModeSize, nullptr,
};

}  // namespace

const DisplayOps* memoryDisplayOps() { return &kMemoryOps; }

// Surfaces and objects already created are not released here.
void resetMemoryDisplay() {
  state().log.clear();
  state().failures.clear();
  state().masks = PixelMasks{0xF800, 0x07E0, 0x001F};
}

// Arming a name again replaces its earlier failure and restarts the count. An nth below 1 is taken
// as 1, the very next call.
void failDisplayCall(const char* name, int32_t nth, int32_t times) {
  Failure f;
  f.first = nth < 1 ? 1 : nth;
  f.times = times;
  state().failures[name] = f;
}

void setMemoryPixelMasks(uint32_t red, uint32_t green, uint32_t blue) { state().masks = PixelMasks{red, green, blue}; }

// Refers to the live log: later calls extend it and clearing empties it, so copy what must be
// kept.
const std::vector<DisplayCall>& displayCallLog() { return state().log; }

// Armed failures and their counts carry on, unlike after resetMemoryDisplay.
void clearDisplayCallLog() { state().log.clear(); }

// Includes calls that failed, since those are logged as well.
int32_t displayCallCount(const char* name) {
  int32_t n = 0;
  for (const DisplayCall& c : state().log)
    if (c.name == name) ++n;
  return n;
}

}  // namespace korvel
