#!/usr/bin/env python3
"""sync-figures.py PRESENT.log FPS: the audio position of each presented frame minus its
due time (index / FPS), in milliseconds: median and worst. Exit status 1 when the log has
no frame with an audio position, or when the worst lies beyond 100 ms."""
import statistics
import sys

fps = float(sys.argv[2])
lead = []
for line in open(sys.argv[1], newline=None):
    fields = line.split("\t")
    if len(fields) < 5:
        continue
    index, audio = int(fields[0]), float(fields[2])
    if index >= 0 and audio >= 0:
        lead.append(audio - index * 1000.0 / fps)
if not lead:
    print("sync-figures: no frame with an audio position")
    sys.exit(1)
worst = max(lead, key=abs)
print("sync-figures: %d frames, audio - due: median %.2f ms, worst %.2f ms" % (len(lead), statistics.median(lead), worst))
sys.exit(0 if abs(worst) <= 100 else 1)
