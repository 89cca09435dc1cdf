// Opening a movie: container detection by magic bytes and the three header readers.
//
// Each function returns 1 on success, or 0 with LastError set. The forms with a Movie&
// work on that instance; the short forms work on theMovie (the playback's movie).
#pragma once

#include <cstdint>

#include "movie/movie_info.h"

namespace korvel {

int openMovie(const char* path, Movie& movie);
int openMovie(const char* path);

// Called with the file position just behind the magic bytes that selected them.
int readQemHeader(Movie& movie);
int readGorHeader(Movie& movie);
int readLubHeader(Movie& movie);

// Big-endian reads; a failed or short read sets "header read error" and returns all ones.
uint8_t readByte(FileHandle& file);
uint16_t readU16(FileHandle& file);
uint32_t readU32(FileHandle& file);
// The same reads that also set failed (it stays set) when the read fails, so that a
// header reader can tell a real all-ones value from a short file.
uint8_t readByte(FileHandle& file, bool& failed);
uint16_t readU16(FileHandle& file, bool& failed);
uint32_t readU32(FileHandle& file, bool& failed);
// The current file offset.
uint32_t filePosition(FileHandle& file);

// Closes the file and frees the frame tables; every pointer nulled. Safe to call twice.
void releaseMovie(Movie& movie);

}  // namespace korvel
