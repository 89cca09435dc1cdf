// The seek engine: snapshots of a playback's decoding state, and seeking by restoring
// the nearest earlier snapshot and decoding forward from it.
//
// Compressed frames copy from the two pictures decoded before them and the ADPCM
// decoder carries its state from frame to frame, so a frame cannot be decoded on its
// own. A snapshot holds, for one frame k, everything needed to go on from there exactly
// as a straight playback does: both picture buffers as they are before frame k is
// decoded (by their roles, current and previous), the ADPCM state and the stream bytes
// written before frame k's audio, and the file offset of frame k's video chunk.
//
// Snapshots are taken as frames are first decoded, every interval frames (two seconds'
// worth at first). The two halves come from two threads: the reader notes the sound
// state and the file offset at the start of a frame's read step, the main thread notes
// the pictures before it decodes the frame; a snapshot counts once it has both. Frame 0
// is always there (black pictures, cleared ADPCM state, the first frame's offset).
//
// Memory: the pictures take 2 x (width x height + 16) x 2 bytes per snapshot. When a
// new snapshot would pass capBytes, every second snapshot is dropped and the interval
// doubles, so the snapshots stay evenly spread over what has been played.
//
// The index is locked inside; notes may come from both threads. A seek runs on the main
// thread while the reader is stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "codec/pixel_lut.h"
#include "movie/movie_info.h"
#include "platform/surface_locker.h"
#include "sound/audio_convert.h"

namespace korvel {

constexpr size_t kSeekSnapshotCapBytes = size_t{64} << 20;

struct SeekSoundState {
  int64_t fileOffset = 0;    // where the frame's video chunk starts
  uint64_t streamBytes = 0;  // stream bytes written before the frame's audio
  AdpcmState adpcm;          // the decoder's state before the frame's audio
};

struct SeekSnapshot {
  uint32_t frame = 0;
  bool hasSound = false;
  bool hasPictures = false;
  SeekSoundState sound;
  std::vector<uint16_t> current;   // the picture buffer in the current role
  std::vector<uint16_t> previous;  // and in the previous role
};

struct SeekIndex {
  std::mutex lock;
  uint32_t frameCount = 0;
  uint32_t interval = 1;
  size_t bufferPixels = 0;  // pixels of one picture buffer
  size_t capBytes = kSeekSnapshotCapBytes;
  size_t usedBytes = 0;     // picture bytes held
  std::vector<SeekSnapshot> snapshots;  // by frame, ascending
};

// Frames between snapshots at first: two seconds of the movie, at least 1.
uint32_t snapshotIntervalFor(const MovieInfo& info);

// Empties the index for a movie and puts in frame 0's snapshot.
void startSeekIndex(SeekIndex& index, const MovieInfo& info, size_t capBytes = kSeekSnapshotCapBytes);
// true when frame k is due for a snapshot that the index does not have complete yet.
bool wantsSnapshot(SeekIndex& index, uint32_t frame);
void noteSoundState(SeekIndex& index, uint32_t frame, const SeekSoundState& sound);
// Copies both buffers (bufferPixels each).
void notePictures(SeekIndex& index, uint32_t frame, const uint16_t* current, const uint16_t* previous);
// Picture bytes held and the number of complete snapshots.
size_t snapshotBytes(SeekIndex& index);
size_t completeSnapshots(SeekIndex& index);

// What decoding forward works on: the movie's file and tables, the two picture buffers
// (by reference, as decodeFrame exchanges them), the pixel table, the frame surface and
// the sound state that the seek leaves for the playback to go on from.
struct SeekTarget {
  Movie* movie = nullptr;
  uint16_t** currentFrame = nullptr;
  uint16_t** previousFrame = nullptr;
  const PixelLut* lut = nullptr;
  int32_t softwareScale = 0;
  SurfaceLocker locker;
  uint32_t maxChunkBytes = 0;    // a longer video chunk is cut here, as the reader cuts it
  bool sound = false;            // the movie's audio is played (its ADPCM state matters)
  uint32_t outBytesPerInByte = 1;
  // Out: the state before frame `frame`'s audio; the file stands at its video chunk.
  SeekSoundState result;
};

// Restores the nearest complete snapshot at or before frame, then reads and decodes the
// frames from there up to frame (pictures decoded as dropped frames, audio converted and
// thrown away), noting the snapshots that fall on the way. frame is limited to
// frameCount. 1, or 0 with LastError ("frame read error", "PCM read error") when the
// file does not hold the frames; then the state is that of the last frame read.
int seekTo(SeekIndex& index, SeekTarget& target, uint32_t frame);

}  // namespace korvel
