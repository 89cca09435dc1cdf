// The frame ring and the reader thread that fills it.
//
// The reader reads each frame's video chunk into slot k mod slotCount and queues its
// audio, at most lookahead frames ahead of the frame being shown. The ring's record
// (FrameRing) lives in app/playback_state.h.
#pragma once

#include <cstdint>

#include "app/playback_state.h"
#include "movie/movie_info.h"

namespace korvel {

// Ring size from the frame rate: about two seconds of frames (four with the NTSC
// correction), at least 3 (5) slots, and never more slots than the movie has frames
// plus one, nor more than kMaxSlots, nor more than fit in kMaxRingBytes (but never fewer
// than the minimum).
constexpr int32_t kMaxSlots = 256;
constexpr int64_t kMaxRingBytes = int64_t{256} << 20;
int32_t ringSlotCount(const MovieInfo& info, int32_t ntsc);

// Allocates slots, slot lengths, audio scratch and both frame buffers, zero-filled.
// 1, or 0 at the first failed allocation (the caller reports "malloc error").
int allocateRing();
// Closes the movie file and frees the tables and every ring buffer; safe twice.
void releaseMovieBuffers();

// The path of the movie being read, for the line that a read failing during the
// playback prints on stderr.
void nameRingMovie(const char* path);

// One step of the reader: reads the next frame (or, in preview mode, the raw preview
// picture into slot 0). 1, or 0 after a failed read or audio write (LastError set). A
// read failing during the playback also says on stderr which movie, frame and why.
int readStep(int preview);

// Rewinds to the first frame and resets ring, flags, pictures and sound position. 1, or 0 when
// the sound position could not be reset.
int restartPlayback();

// Wakes the reader when it waits for room in a full ring: the main thread calls it after
// moving showIndex on. The reader also looks again every kReaderIdleMs by itself.
void wakeReader();
constexpr uint32_t kReaderIdleMs = 50;

// Starts the reader thread; 1, or 0 with "error:CreateThread".
int startReader();
// Clears readerRun and waits for the thread's end (nothing when none runs).
void stopReader();
// true between startReader and stopReader.
bool readerRunning();

// Frames that can be shown: frameCount, or fewer once a read has failed (a damaged or
// truncated movie then ends after the frames it holds).
uint32_t playableFrames();

}  // namespace korvel
