#!/usr/bin/env python3
"""Writes the application's own sound effects (mono 16-bit WAV) into Orvane/Resources/sounds/."""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(__file__), "..", "Orvane", "Resources", "sounds")


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def tone(freqs, seconds, attack, release, gain):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= min(1.0, (seconds - t) / release) if release > 0 else 1.0
        out.append(gain * env * sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs))
    return out


def pluck(freq, seconds, gain):
    n = int(seconds * RATE)
    return [gain * math.exp(-6 * i / n) * math.sin(2 * math.pi * freq * i / RATE) for i in range(n)]


# A soft tick for each volume step.
write("volume", tone([1318.5, 2637.0], 0.07, 0.002, 0.05, 0.5))
# A very short tap for size adjustments.
write("haptic", tone([220.0], 0.018, 0.001, 0.012, 0.6))
# A slow ambient chord for the introduction and about views.
write("pad", tone([220.0, 277.18, 329.63, 440.0], 4.0, 1.2, 1.5, 0.35))
# A rising arpeggio for the introduction's entrance.
jingle = []
for k, f in enumerate([523.25, 659.25, 783.99, 1046.5]):
    jingle += pluck(f, 0.18 if k < 3 else 0.6, 0.55)
write("alt-jingle", jingle)
