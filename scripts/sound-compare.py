#!/usr/bin/env python3
"""sound-compare.py STREAM.wav RECORDING.raw: looks for the sound stream (a WAV file of
16-bit stereo, 44-byte header) in a raw recording of the same format, which holds silence
before it, and compares them.

The stream is cut in blocks of 10 ms; each block must be found in the recording, in order,
after the one before (byte for byte). The player stops the sound after its last frame is
shown, so blocks of the stream's last 100 ms may be missing. Where the machine is too
busy for the sound to keep real time, the output device may lose a period or insert
silence: up to 2 % of the blocks before the end may be missing then (both figures are
printed). Exit status 0 when that holds."""
import sys

head = open(sys.argv[1], "rb").read()
stream = head[44:]
rate = int.from_bytes(head[24:28], "little")
recording = open(sys.argv[2], "rb").read()
block = rate * 4 // 100
blocks = [stream[i:i + block] for i in range(0, len(stream) - block + 1, block)]
tail_blocks = 10  # the last 100 ms
at = 0
found = []
for b in blocks:
    if b.count(0) == len(b):
        found.append(None)  # silence proves nothing
        continue
    pos = recording.find(b, at)
    found.append(pos if pos >= 0 else -1)
    if pos >= 0:
        at = pos + len(b)
body = [f for f in found[:-tail_blocks] if f is not None]
missing = sum(1 for f in body if f < 0)
# Whole stretches in place: consecutive blocks found right after one another.
whole = sum(1 for a, b in zip(found, found[1:]) if a is not None and b is not None and a >= 0 and b == a + block)
print("sound-compare: %d of %d sounding blocks of 10 ms found in order (%d missing before the last 100 ms), "
      "%d joined without a gap" % (sum(1 for f in body if f >= 0), len(body), missing, whole))
if not body or body[0] < 0:  # nothing to compare, or the stream's start is not there
    sys.exit(1)
sys.exit(0 if missing <= len(body) * 0.02 else 1)
