// Starting the program's worker thread (the reader of a playback).
#pragma once

#include <thread>

namespace korvel {

// Starts thread running body; false when no thread can be made.
bool startThread(std::thread& thread, void (*body)());

// Tests: the next startThread fails.
void failThreadStartForTests(bool fail);

}  // namespace korvel
