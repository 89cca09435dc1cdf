// LastError: the one pending message text of the program.
//
// A failing operation stores its text here and returns 0; the file loop shows it in a
// message box after the playback and clears it. Both the main thread and the reader
// thread may set it (the last writer wins), so the pointer is atomic. Formatted texts
// go into one shared 2048-byte buffer; only the main thread formats.
#pragma once

namespace korvel {

// The pending text, or nullptr.
const char* lastError();
// Points LastError at a static text (never freed, may be nullptr).
void setLastError(const char* text);
// Formats printf-style into the shared text buffer and points LastError at it.
void setLastErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clearLastError();

// Writes one line on standard error that says why something failed, beside the message
// text that LastError carries for the box: "file open error: PATH: No such file or
// directory". printf-style; the line feed is added.
void reportReason(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvel
