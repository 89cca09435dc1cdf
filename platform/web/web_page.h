// The player's threads and the page's main thread.
//
// The player runs in a worker; the page's main thread owns the document, the canvas and
// the audio context. While a movie plays no player thread waits for the main thread:
// pictures, sound and present log lines go through shared memory that the page reads on
// its own time, and the few calls to the page are messages that return at once. The
// modal parts (Open File dialog, message boxes) post their request and then block the
// player's main thread in waitForPageAnswer until the page calls korvel_web_answer.
#pragma once

#include <cstdint>

namespace korvel::web {

// What the page offers (korvelWeb.startupFlags), asked once at start.
constexpr int kPageAudio = 1;       // the page can play sound
constexpr int kPagePresentLog = 2;  // the page keeps window.korvelPresentLog
int pageStartupFlags();

// A present log line for window.korvelPresentLog, kept until the page takes it.
void presentLineToPage(const char* line);
// Copies the configuration file at configPath into the page's localStorage (blocks until
// the page has it; between playbacks only).
void storeConfigInPage(const char* configPath);
// The program has ended with result: window.korvelDone.
void tellPageDone(int result);

// Forgets an earlier answer; call before posting a request whose answer is awaited.
void expectPageAnswer();
// Blocks until the page answered, and returns the answer.
int32_t waitForPageAnswer();

}  // namespace korvel::web
