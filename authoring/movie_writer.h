// Writing QEM, GOR and LUB files: the fixture writer of the tests and the tools' output.
//
// The caller gives the header values, the preview picture as stored pixel values and,
// per frame, the video chunk and the audio chunk exactly as they go into the file; the
// writer lays out headers, tables and frames. It does not encode pictures or sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "movie/movie_info.h"

namespace korvel {

struct MovieSpec {
  ContainerKind container = QEM;
  // QEM header fields (GOR and LUB are always 128 x 120, wideSource 1, timeBase 60).
  uint32_t width = 128;
  uint32_t height = 120;
  uint32_t wideSource = 1;
  uint32_t codec = 0;
  uint32_t timeBase = 60;
  uint32_t framePeriod = 1;
  // QEM: the audio format fields.
  uint32_t sampleCode = 0;
  uint32_t channels = 0;
  uint32_t rate = 0;
  // GOR and LUB: the sound type number; LUB: packed (4-bit) audio flag (bit 30).
  uint32_t soundType = 0;
  bool packedAudio = false;
  // Bytes of audio after every frame's video chunk (all containers). In a GOR file this is
  // also the audio size field of the header, so the preview's audio has this length too
  // (previewAudio padded or cut); a LUB file's embedded header gives previewAudio.size().
  uint32_t audioChunkBytes = 0;
  // GOR header text line after "BoK" (the line feed is added).
  std::string textLine = "KORVEL test movie";
  // GOR header: the preview's own audio (n bytes, skipped by readers).
  std::vector<uint8_t> previewAudio;
  // Stored pixel values P (first byte high when written), width * height of them;
  // empty: a black preview.
  std::vector<uint16_t> preview;
};

struct MovieFrameData {
  std::vector<uint8_t> video;  // the chunk as stored (LUB: at most 65,535 bytes are kept)
  std::vector<uint8_t> audio;  // padded with zeros (or cut) to audioChunkBytes in the file
  // QEM: the audio size table entry; -1 means audio.size() (at most audioChunkBytes).
  int64_t audioSize = -1;
};

// The per-frame size tables of a file being written: the video size of every frame as
// stored (LUB: at most 65,535) and its audio size table entry (QEM).
struct MovieTables {
  std::vector<uint32_t> videoSizes;
  std::vector<uint32_t> audioSizes;
};

// Everything before the first frame: header, preview and (QEM, LUB) the size tables for
// tables.videoSizes.size() frames. Its length depends on the MovieSpec fields and the frame count
// only, so a writer can leave room for it, write the frames and then fill it in.
std::vector<uint8_t> movieHead(const MovieSpec& spec, const MovieTables& tables);
// Appends a frame as the file stores it: the video chunk, then the audio chunk padded or
// cut to audioChunkBytes.
void appendFrameBytes(std::vector<uint8_t>& out, const MovieSpec& spec, const MovieFrameData& frame);
// Appends a frame's entries to the tables.
void addToTables(MovieTables& tables, const MovieSpec& spec, const MovieFrameData& frame);

// The whole file as bytes. QEM: the tables follow the preview and the frames follow the
// tables. LUB: at most 65,535 frames are kept.
std::vector<uint8_t> buildMovie(const MovieSpec& spec, const std::vector<MovieFrameData>& frames);
// Writes buildMovie's bytes to path; false on a write error.
bool writeMovie(const std::string& path, const MovieSpec& spec,
                const std::vector<MovieFrameData>& frames);

// A stored pixel from 5-bit red, 6-bit green and 5-bit blue.
uint16_t storedPixel(uint32_t red5, uint32_t green6, uint32_t blue5);
// Appends a stored pixel's two bytes (high byte first).
void appendStoredPixel(std::vector<uint8_t>& out, uint16_t pixel);
// A raw picture chunk from stored pixel values.
std::vector<uint8_t> rawPictureChunk(const std::vector<uint16_t>& pixels);

}  // namespace korvel
