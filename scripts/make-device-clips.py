#!/usr/bin/env python3
"""Draws the looping device clips of the connected-device notification and
encodes them as VP9 in MP4 with ffmpeg (libvpx-vp9), into
Orvane/Resources/videos/<name>.mp4. Each clip is a short turn of a simple
drawing of the device on black, two seconds long, so it loops without a seam.

    scripts/make-device-clips.py            # every clip (needs ffmpeg)
    scripts/make-device-clips.py airpods-4  # one
"""
import math
import os
import subprocess
import sys

SIZE = 96
FRAMES = 30
FPS = 15
SAMPLES = 2  # per axis, for smooth edges

MAX_COLOURS = {
    "space-gray": (0.42, 0.42, 0.45), "sky-blue": (0.62, 0.76, 0.88), "silver": (0.86, 0.86, 0.87),
    "green": (0.62, 0.78, 0.62), "red": (0.86, 0.36, 0.36), "midnight": (0.22, 0.25, 0.32),
    "starlight": (0.93, 0.90, 0.84), "blue": (0.34, 0.52, 0.80), "orange": (0.93, 0.60, 0.36),
    "purple": (0.66, 0.56, 0.80),
}
BUDS = {"airpods-3": 0.30, "airpods-4": 0.26, "airpods-pro": 0.18, "airpods-pro-2": 0.18, "airpods-pro-3": 0.14}


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def bud_pixel(x, y, t, stem):
    """One earbud and its stem, turning about the vertical axis."""
    turn = math.cos(2 * math.pi * t)
    squash = 0.75 + 0.25 * abs(turn)
    bob = 0.03 * math.sin(2 * math.pi * t)
    cx = 0.5 + (x - 0.5) / squash
    y = y - bob
    shade = 0.78 + 0.22 * (0.5 + 0.5 * turn)
    if inside_ellipse(cx, y, 0.5, 0.36, 0.2, 0.17):
        light = 1.0 - 0.25 * max(0.0, (y - 0.3) / 0.25)
        return (shade * light,) * 3
    if 0.44 <= cx <= 0.56 and 0.4 <= y <= 0.4 + stem + 0.22:
        return (shade * 0.92,) * 3
    if inside_ellipse(cx, y, 0.5, 0.4 + stem + 0.22, 0.06, 0.03):
        return (shade * 0.85,) * 3
    return None


def max_pixel(x, y, t, colour):
    """Headphones with a band and two cups in the device's colour."""
    turn = math.cos(2 * math.pi * t)
    squash = 0.8 + 0.2 * abs(turn)
    bob = 0.03 * math.sin(2 * math.pi * t)
    cx = 0.5 + (x - 0.5) / squash
    y = y - bob
    r = math.hypot(cx - 0.5, y - 0.52)
    if 0.3 <= r <= 0.35 and y <= 0.52:
        return tuple(0.35 + 0.4 * c for c in colour)
    for side in (0.2, 0.8):
        if abs(cx - side) <= 0.11 and 0.48 <= y <= 0.78:
            depth = 0.8 + 0.2 * (1 - abs(cx - side) / 0.11)
            return tuple(depth * c for c in colour)
    return None


def frame(draw, t):
    rows = bytearray()
    for py in range(SIZE):
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE
                    c = draw(x, y, t)
                    if c:
                        for i in range(3):
                            acc[i] += c[i]
            n = SAMPLES * SAMPLES
            rows += bytes(min(255, int(255 * a / n)) for a in acc)
    return bytes(rows)


def encode(name, draw, folder):
    path = os.path.join(folder, name + ".mp4")
    raw = path + ".rgb"
    with open(raw, "wb") as out:
        for i in range(FRAMES):
            out.write(frame(draw, i / FRAMES))
    pipeline = [
        "ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgb24",
        "-video_size", "%dx%d" % (SIZE, SIZE), "-framerate", str(FPS), "-i", raw,
        "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "24", "-b:v", "0", "-g", str(FRAMES),
        "-an", "-movflags", "+faststart", path,
    ]
    result = subprocess.run(pipeline)
    os.remove(raw)
    if result.returncode != 0:
        sys.exit("encoding %s failed" % name)
    print(path)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Orvane", "Resources", "videos")
    os.makedirs(folder, exist_ok=True)
    clips = {}
    for name, stem in BUDS.items():
        clips[name] = (lambda s: lambda x, y, t: bud_pixel(x, y, t, s))(stem)
    for colour, rgb in MAX_COLOURS.items():
        clips["airpods-max-" + colour] = (lambda c: lambda x, y, t: max_pixel(x, y, t, c))(rgb)
    wanted = sys.argv[1:] or sorted(clips)
    for name in wanted:
        if name not in clips:
            sys.exit("no clip named " + name)
        encode(name, clips[name], folder)


if __name__ == "__main__":
    main()
