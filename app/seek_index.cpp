/*
 * Keeps picture and sound states of a movie in one list ordered by frame, and seeks by copying a
 * complete state back and decoding from there. Whichever half of a snapshot is noted first makes
 * its slot, and the other half fills it. The public functions take the index's lock themselves and
 * std::mutex is not recursive, so seekTo gives the lock up before it decodes and notes frames on
 * the way. Thinning rebuilds the list, so no pointer into it may be kept across a note.
 */
#include "app/seek_index.h"

#include <algorithm>
#include <cstring>

#include "base/last_error.h"
#include "codec/decode_frame.h"
#include "platform/file.h"
#include "sound/audio_queue.h"

namespace korvel {

namespace {

// Two buffers of 16-bit pixels. A 320 x 240 movie has 76816 pixels per buffer, so 307264 bytes per
// snapshot, and 218 of them fit in 64 MiB.
size_t pictureBytesOf(const SeekIndex& index) { return 2 * index.bufferPixels * sizeof(uint16_t); }

// The entry for frame, made (in order) when missing. Under the lock.
SeekSnapshot& entryFor(SeekIndex& index, uint32_t frame) {
  // lower_bound finds the first snapshot not before frame, which is either the match or the place
  // where an insertion keeps the order. The returned reference holds until the next insertion or
  // thinning.
  auto at = std::lower_bound(index.snapshots.begin(), index.snapshots.end(), frame,
                             [](const SeekSnapshot& s, uint32_t f) { return s.frame < f; });
  if (at != index.snapshots.end() && at->frame == frame) return *at;
  SeekSnapshot fresh;
  fresh.frame = frame;
  return *index.snapshots.insert(at, std::move(fresh));
}

// Drops every snapshot off the doubled interval. Under the lock.
void thin(SeekIndex& index) {
  // With snapshots at 0, 30, 60 and 90, an interval of 30 becomes 60, and 0 and 60 stay. Frame 0
  // divides by any step, so it survives every thinning.
  index.interval *= 2;
  const uint32_t step = index.interval;
  std::vector<SeekSnapshot> kept;
  // Counted again from the survivors; a slot with sound alone adds nothing.
  index.usedBytes = 0;
  for (SeekSnapshot& s : index.snapshots) {
    if (s.frame % step != 0) continue;
    if (s.hasPictures) index.usedBytes += pictureBytesOf(index);
    kept.push_back(std::move(s));
  }
  index.snapshots = std::move(kept);
}

// The interval is at least 1, so the remainder is defined. frameCount itself is not due, although
// seekTo may end there.
bool due(const SeekIndex& index, uint32_t frame) { return frame % index.interval == 0 && frame < index.frameCount; }

}  // namespace

uint32_t snapshotIntervalFor(const MovieInfo& info) {
  // Guards the division. With a timeBase of 600 and a framePeriod of 40 the result is 1200 / 40 =
  // 30 frames; a period longer than two seconds would give 0 and is raised to 1.
  if (info.framePeriod == 0) return 1;
  return std::max<uint32_t>(1, static_cast<uint32_t>((2ull * info.timeBase) / info.framePeriod));
}

void startSeekIndex(SeekIndex& index, const MovieInfo& info, size_t capBytes) {
  std::lock_guard<std::mutex> guard(index.lock);
  index.frameCount = info.frameCount;
  index.interval = snapshotIntervalFor(info);
  // Must match the size of the playback's own picture buffers, because notePictures and restore
  // copy this many pixels without a further check.
  index.bufferPixels = static_cast<size_t>(info.width) * info.height + 16;
  index.capBytes = capBytes;
  index.usedBytes = 0;
  index.snapshots.clear();
  SeekSnapshot first;
  first.hasSound = true;
  first.hasPictures = true;
  first.sound.fileOffset = info.dataOffset;
  first.current.assign(index.bufferPixels, 0);
  first.previous.assign(index.bufferPixels, 0);
  index.usedBytes = pictureBytesOf(index);
  index.snapshots.push_back(std::move(first));
}

// The answer may be out of date once the lock is released, so both notes test due again.
bool wantsSnapshot(SeekIndex& index, uint32_t frame) {
  std::lock_guard<std::mutex> guard(index.lock);
  if (!due(index, frame)) return false;
  for (const SeekSnapshot& s : index.snapshots) {
    if (s.frame == frame) return !(s.hasSound && s.hasPictures);
  }
  return true;
}

void noteSoundState(SeekIndex& index, uint32_t frame, const SeekSoundState& sound) {
  std::lock_guard<std::mutex> guard(index.lock);
  if (!due(index, frame)) return;
  SeekSnapshot& s = entryFor(index, frame);
  s.sound = sound;
  s.hasSound = true;
}

void notePictures(SeekIndex& index, uint32_t frame, const uint16_t* current, const uint16_t* previous) {
  std::lock_guard<std::mutex> guard(index.lock);
  // The other thread's view may be older than the last thinning: the interval can have doubled
  // since wantsSnapshot said yes.
  if (!due(index, frame)) return;
  {
    const auto at = std::find_if(index.snapshots.begin(), index.snapshots.end(),
                                 [&](const SeekSnapshot& s) { return s.frame == frame; });
    // A second note for the same frame must not add its bytes twice.
    if (at != index.snapshots.end() && at->hasPictures) return;
  }
  // Thinning may drop this frame's slot; then it is not wanted any more.
  while (index.usedBytes + pictureBytesOf(index) > index.capBytes && index.snapshots.size() > 1) {
    thin(index);
    // At interval 30 doubled to 60, frame 90 is given up here while frame 120 goes on to the next
    // test of the cap.
    if (!due(index, frame)) return;
  }
  // Still too large with one snapshot left, so these pictures are not kept.
  if (index.usedBytes + pictureBytesOf(index) > index.capBytes) return;
  // Looked up after the thinning, which replaces the vector and would leave an earlier reference
  // dangling.
  SeekSnapshot& s = entryFor(index, frame);
  s.current.assign(current, current + index.bufferPixels);
  s.previous.assign(previous, previous + index.bufferPixels);
  s.hasPictures = true;
  index.usedBytes += pictureBytesOf(index);
}

size_t snapshotBytes(SeekIndex& index) {
  std::lock_guard<std::mutex> guard(index.lock);
  return index.usedBytes;
}

size_t completeSnapshots(SeekIndex& index) {
  std::lock_guard<std::mutex> guard(index.lock);
  return static_cast<size_t>(std::count_if(index.snapshots.begin(), index.snapshots.end(),
                                           [](const SeekSnapshot& s) { return s.hasSound && s.hasPictures; }));
}

namespace {

struct DiscardContext {
  AudioFormat format;
  AdpcmState* adpcm;
  std::vector<uint8_t>* scratch;
};

// Converts a piece into scratch and forgets it: only the ADPCM state it leaves counts.
int discardPiece(void* context, const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  auto& c = *static_cast<DiscardContext*>(context);
  if (c.scratch->size() < pieceBytes) c.scratch->resize(pieceBytes);
  convertAudio(c.format, *c.adpcm, source, sourceBytes, SoundParts{c.scratch->data(), pieceBytes, nullptr, 0});
  return 1;
}

// Restores the snapshot into the target's buffers and file position. Under the lock.
bool restore(const SeekSnapshot& s, SeekTarget& t, size_t pixels) {
  // Copies into the buffers and leaves the pointers as they are. Pictures and sound state are
  // already replaced when the file seek below fails.
  std::memcpy(*t.currentFrame, s.current.data(), pixels * sizeof(uint16_t));
  std::memcpy(*t.previousFrame, s.previous.data(), pixels * sizeof(uint16_t));
  t.result = s.sound;
  return seekFileTo(t.movie->file, s.sound.fileOffset) >= 0;
}

}  // namespace

int seekTo(SeekIndex& index, SeekTarget& t, uint32_t frame) {
  Movie& movie = *t.movie;
  const MovieInfo& info = movie.info;
  frame = std::min(frame, info.frameCount);
  uint32_t k = 0;
  size_t pixels = 0;
  {
    std::lock_guard<std::mutex> guard(index.lock);
    pixels = index.bufferPixels;
    const SeekSnapshot* best = nullptr;
    for (const SeekSnapshot& s : index.snapshots) {
      // The list ascends, so nothing later can qualify. If 0 and 60 are complete and 30 has sound
      // alone, a seek to 50 starts from 0.
      if (s.frame > frame) break;
      if (s.hasSound && s.hasPictures) best = &s;
    }
    if (best == nullptr || !restore(*best, t, pixels)) {
      setLastError("frame read error");
      return 0;
    }
    // Read while the lock is held, since best points into the list that the notes below may
    // change.
    k = best->frame;
  }
  const AudioFormat format{movie.pcm.sampleCode, movie.pcm.channels};
  const int64_t fileBytes = fileLength(movie.file);
  std::vector<uint8_t> chunk, audio(info.audioChunkBytes), scratch;
  DiscardContext discard{format, &t.result.adpcm, &scratch};
  for (; k < frame; ++k) {
    // Noted before the decoding, while buffers, sound state and offset all still describe the
    // moment before frame k.
    if (wantsSnapshot(index, k)) {
      noteSoundState(index, k, t.result);
      notePictures(index, k, *t.currentFrame, *t.previousFrame);
    }
    const uint32_t size = movie.tables.videoSizes[k];
    const uint32_t kept = t.maxChunkBytes != 0 ? std::min(size, t.maxChunkBytes) : size;
    const int64_t at = t.result.fileOffset;
    // Tested in 64 bits before anything of the frame is read, so a cut-off file fails without a
    // partial decode.
    if (fileBytes < 0 || at + static_cast<int64_t>(size) + info.audioChunkBytes > fileBytes) {
      setLastError("frame read error");
      return 0;
    }
    chunk.resize(kept);
    // The explicit seek skips what the cut left unread: of a 70000-byte chunk limited to 65536,
    // the last 4464 bytes.
    if (readFile(movie.file, chunk.data(), kept) != static_cast<int64_t>(kept) ||
        seekFileTo(movie.file, at + size) < 0) {
      setLastError("frame read error");
      return 0;
    }
    const DecodeContext context{&info, t.currentFrame, t.previousFrame, chunk.data(), chunk.size(),
                                t.lut, 1, t.softwareScale, t.locker};
    decodeFrame(0, context);
    if (t.sound) {
      if (readFile(movie.file, audio.data(), audio.size()) != static_cast<int64_t>(audio.size())) {
        setLastError("PCM read error");
        return 0;
      }
      const uint32_t audioSize = std::min(movie.tables.audioSizes[k], info.audioChunkBytes);
      // Conversion is run just for the decoder state it leaves; other sample codes need the byte
      // count below and nothing else.
      if (format.sampleCode == 3) {
        forEachAudioPiece(audio.data(), info.audioChunkBytes, audioSize, t.outBytesPerInByte, discardPiece, &discard);
      }
      t.result.streamBytes += static_cast<uint64_t>(audioSize) * t.outBytesPerInByte;
    } else if (seekFileBy(movie.file, info.audioChunkBytes) < 0) {
      setLastError("frame read error");
      return 0;
    }
    // Moved on after both chunks are passed, so on an error it still names the chunk of the frame
    // that failed.
    t.result.fileOffset = at + size + info.audioChunkBytes;
  }
  // The loop stops before the target, so the target's own snapshot is noted here.
  if (wantsSnapshot(index, frame)) {
    noteSoundState(index, frame, t.result);
    notePictures(index, frame, *t.currentFrame, *t.previousFrame);
  }
  return 1;
}

}  // namespace korvel
