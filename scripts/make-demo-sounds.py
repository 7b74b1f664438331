#!/usr/bin/env python3
"""Writes the demo's two sounds, small 8 kHz mono 16-bit WAV files, the same bytes every time:
demo/Resources/Sounds/bgm_lobby.wav (a four-note loop) and demo/Resources/Sounds/spin.wav (a
rising chirp). Run it again only to change them; the files are committed."""
import math
import struct
import wave
from pathlib import Path

RATE = 8000
OUT = Path(__file__).resolve().parent.parent / "demo" / "Resources" / "Sounds"


def write(name, samples):
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32767)))) for s in samples))


def note(freq, seconds, level):
    n = int(RATE * seconds)
    for i in range(n):
        fade = min(1.0, i / 80, (n - i) / 400)  # no clicks at the joins of the loop
        yield level * fade * math.sin(2 * math.pi * freq * i / RATE)


def chirp(seconds, level):
    n = int(RATE * seconds)
    phase = 0.0
    for i in range(n):
        phase += 2 * math.pi * (400 + 1600 * i / n) / RATE
        yield level * (1 - i / n) ** 2 * math.sin(phase)


OUT.mkdir(parents=True, exist_ok=True)
write("bgm_lobby.wav", [s for f in (523.25, 659.25, 783.99, 659.25) for s in note(f, 0.15, 0.3)])
write("spin.wav", list(chirp(0.25, 0.6)))
