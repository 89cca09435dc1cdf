#!/usr/bin/env python3
"""sound-compare.py STREAM.wav RECORDING.raw: finds the sound stream (a WAV file of 16-bit
stereo, 44-byte header) in a raw recording of the same format, which holds silence before
it, and compares it byte for byte. The player stops the sound after its last frame is
shown, so up to 100 ms of the stream's end may be missing from the recording; every byte
before the first difference must be the stream's. Exit status 0 when that holds."""
import sys

stream = open(sys.argv[1], "rb").read()[44:]
recording = open(sys.argv[2], "rb").read()
rate = int.from_bytes(open(sys.argv[1], "rb").read()[24:28], "little")
first = next((i for i in range(0, len(stream) - 3, 4) if stream[i:i + 4] != b"\0\0\0\0"), None)
if first is None:
    print("sound-compare: the stream is silent")
    sys.exit(1)
window = stream[first:first + 512]
found = recording.find(window)
while found >= 0 and (found - first) % 4 != 0:
    found = recording.find(window, found + 1)
if found < 0 or found < first:
    print("sound-compare: the stream's first sounding bytes are not in the recording (%d bytes)" % len(recording))
    sys.exit(1)
got = recording[found - first:found - first + len(stream)]
equal = next((i for i in range(len(got)) if got[i] != stream[i]), len(got))
missing_ms = (len(stream) - equal) / (rate * 4) * 1000.0
print("sound-compare: the first %d of %d bytes equal, the last %.1f ms not played" % (equal, len(stream), missing_ms))
sys.exit(0 if missing_ms <= 100.0 else 1)
