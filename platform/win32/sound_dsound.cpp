// The DirectSound sound backend: the sound service over IDirectSound and
// IDirectSoundBuffer.
//
// The device is bound to the main window with priority level, so that the primary
// buffer's format may be set to the stream's 16-bit stereo at the movie's rate; the
// stream buffer is a looping secondary buffer of exactly the asked size, locked at a byte
// offset in one or two parts. Its play cursor is GetCurrentPosition's (with the accurate
// cursor of DSBCAPS_GETCURRENTPOSITION2). The stream keeps playing while another window
// is active (DSBCAPS_GLOBALFOCUS): the player's own pacing decides what is shown.
//
// bytesPlayed counts the cursor's wraps from its readings: the playback reads the cursor
// every millisecond or so while it plays, far more often than once a buffer length.
// A buffer that DirectSound reports lost is restored and its lock tried once more.
//
// Threads: the reader thread locks and unlocks the stream buffer while the main thread
// plays, stops and reads the cursor; DirectSound buffers allow that. The wrap count is
// kept under its own mutex.
#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstring>
#include <mutex>
#include <new>

#include "platform/sound.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_window.h"

namespace korvel {

namespace {

struct DsDevice {
  IDirectSound* ds = nullptr;
  uint32_t rate = 0;  // of the primary format, given to the stream buffer
};

struct DsPrimary {
  IDirectSoundBuffer* buffer = nullptr;
  DsDevice* device = nullptr;
};

struct DsStream {
  IDirectSoundBuffer* buffer = nullptr;
  uint32_t bytes = 0;
  std::mutex countMutex;
  uint64_t played = 0;      // bytes the cursor moved since creation or setPosition
  uint32_t lastCursor = 0;  // the cursor at the last reading
};

WAVEFORMATEX streamFormat(uint32_t rate) {
  WAVEFORMATEX f;
  std::memset(&f, 0, sizeof f);
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = rate;
  f.nAvgBytesPerSec = rate * 4;
  f.nBlockAlign = 4;
  f.wBitsPerSample = 16;
  f.cbSize = 0;
  return f;
}

DsStream* streamOf(void* stream) { return static_cast<DsStream*>(stream); }

void* createDevice() {
  auto* d = new (std::nothrow) DsDevice;
  if (d == nullptr) return nullptr;
  if (DirectSoundCreate(nullptr, &d->ds, nullptr) != DS_OK || d->ds == nullptr) {
    delete d;
    return nullptr;
  }
  return d;
}

int setCooperativeLevel(void* device) {
  auto* d = static_cast<DsDevice*>(device);
  if (d == nullptr) return 0;
  HWND window = win32MainWindowHandle();
  if (window == nullptr) window = GetDesktopWindow();
  return d->ds->SetCooperativeLevel(window, DSSCL_PRIORITY) == DS_OK ? 1 : 0;
}

void* createPrimaryBuffer(void* device) {
  auto* d = static_cast<DsDevice*>(device);
  if (d == nullptr) return nullptr;
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  auto* p = new (std::nothrow) DsPrimary;
  if (p == nullptr) return nullptr;
  p->device = d;
  if (d->ds->CreateSoundBuffer(&desc, &p->buffer, nullptr) != DS_OK || p->buffer == nullptr) {
    delete p;
    return nullptr;
  }
  return p;
}

// The stream buffer takes the primary's format, so the device keeps its rate.
int setPrimaryFormat(void* primary, uint32_t rate) {
  auto* p = static_cast<DsPrimary*>(primary);
  if (p == nullptr || rate == 0 || rate > 384000) return 0;
  WAVEFORMATEX f = streamFormat(rate);
  if (p->buffer->SetFormat(&f) != DS_OK) return 0;
  p->device->rate = rate;
  return 1;
}

int playPrimary(void* primary) {
  auto* p = static_cast<DsPrimary*>(primary);
  if (p == nullptr) return 0;
  return p->buffer->Play(0, 0, DSBPLAY_LOOPING) == DS_OK ? 1 : 0;
}

void stopPrimary(void* primary) {
  if (primary != nullptr) static_cast<DsPrimary*>(primary)->buffer->Stop();
}

int lockBuffer(IDirectSoundBuffer* buffer, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD l1 = 0, l2 = 0;
  HRESULT r = buffer->Lock(offset, bytes, &p1, &l1, &p2, &l2, 0);
  if (r == DSERR_BUFFERLOST && buffer->Restore() == DS_OK) r = buffer->Lock(offset, bytes, &p1, &l1, &p2, &l2, 0);
  if (r != DS_OK) return 0;
  parts->part1 = static_cast<uint8_t*>(p1);
  parts->length1 = l1;
  parts->part2 = static_cast<uint8_t*>(p2);
  parts->length2 = p2 != nullptr ? l2 : 0;
  return 1;
}

void unlockBuffer(IDirectSoundBuffer* buffer, const SoundParts& parts) {
  buffer->Unlock(parts.part1, parts.length1, parts.part2, parts.length2);
}

void* createStreamBuffer(void* device, uint32_t bytes) {
  auto* d = static_cast<DsDevice*>(device);
  if (d == nullptr || bytes == 0 || d->rate == 0 || bytes > DSBSIZE_MAX) return nullptr;
  WAVEFORMATEX f = streamFormat(d->rate);
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 |
                 DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &f;
  auto* s = new (std::nothrow) DsStream;
  if (s == nullptr) return nullptr;
  if (d->ds->CreateSoundBuffer(&desc, &s->buffer, nullptr) != DS_OK || s->buffer == nullptr) {
    delete s;
    return nullptr;
  }
  s->bytes = bytes;
  SoundParts parts;
  if (lockBuffer(s->buffer, 0, bytes, &parts)) {
    std::memset(parts.part1, 0, parts.length1);
    if (parts.part2 != nullptr) std::memset(parts.part2, 0, parts.length2);
    unlockBuffer(s->buffer, parts);
  }
  s->buffer->SetCurrentPosition(0);
  return s;
}

int setPosition(void* stream, uint32_t offset) {
  DsStream* s = streamOf(stream);
  if (s == nullptr || offset >= s->bytes) return 0;
  if (s->buffer->SetCurrentPosition(offset) != DS_OK) return 0;
  std::lock_guard<std::mutex> hold(s->countMutex);
  s->played = 0;
  s->lastCursor = offset;
  return 1;
}

int lock(void* stream, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  DsStream* s = streamOf(stream);
  if (s == nullptr || parts == nullptr || offset >= s->bytes || bytes > s->bytes || bytes == 0) return 0;
  *parts = SoundParts{};
  return lockBuffer(s->buffer, offset, bytes, parts);
}

void unlock(void* stream, const SoundParts& parts) {
  DsStream* s = streamOf(stream);
  if (s != nullptr && parts.part1 != nullptr) unlockBuffer(s->buffer, parts);
}

// Reads the cursor and moves the count of played bytes on by what it moved.
uint32_t readCursor(DsStream* s) {
  DWORD play = 0, write = 0;
  if (s->buffer->GetCurrentPosition(&play, &write) != DS_OK) play = s->lastCursor;
  if (play >= s->bytes) play = 0;
  std::lock_guard<std::mutex> hold(s->countMutex);
  s->played += (play + s->bytes - s->lastCursor) % s->bytes;
  s->lastCursor = play;
  return play;
}

int play(void* stream) {
  DsStream* s = streamOf(stream);
  if (s == nullptr) return 0;
  HRESULT r = s->buffer->Play(0, 0, DSBPLAY_LOOPING);
  if (r == DSERR_BUFFERLOST && s->buffer->Restore() == DS_OK) r = s->buffer->Play(0, 0, DSBPLAY_LOOPING);
  return r == DS_OK ? 1 : 0;
}

void stop(void* stream) {
  DsStream* s = streamOf(stream);
  if (s == nullptr) return;
  readCursor(s);
  s->buffer->Stop();
}

uint32_t playCursor(void* stream) {
  DsStream* s = streamOf(stream);
  return s != nullptr ? readCursor(s) : 0;
}

uint64_t bytesPlayed(void* stream) {
  DsStream* s = streamOf(stream);
  if (s == nullptr) return 0;
  readCursor(s);
  std::lock_guard<std::mutex> hold(s->countMutex);
  return s->played;
}

void releaseStreamBuffer(void* stream) {
  DsStream* s = streamOf(stream);
  if (s == nullptr) return;
  s->buffer->Release();
  delete s;
}

void releasePrimaryBuffer(void* primary) {
  auto* p = static_cast<DsPrimary*>(primary);
  if (p == nullptr) return;
  p->buffer->Release();
  delete p;
}

void releaseDevice(void* device) {
  auto* d = static_cast<DsDevice*>(device);
  if (d == nullptr) return;
  d->ds->Release();
  delete d;
}

const SoundOps table = {
    "directsound", createDevice, setCooperativeLevel, createPrimaryBuffer, setPrimaryFormat,
    playPrimary,   stopPrimary,      createStreamBuffer,  setPosition,         lock,
    unlock,        play,             stop,                playCursor,          bytesPlayed,
    releaseStreamBuffer, releasePrimaryBuffer, releaseDevice,
};

}  // namespace

const SoundOps* directSoundOps() { return &table; }

}  // namespace korvel
