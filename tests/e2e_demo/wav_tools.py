#!/usr/bin/env python3
"""Small WAV checks for the demo's end-to-end test (16-bit PCM files only).

  wav_tools.py frames FILE              frames the file holds now
  wav_tools.py rms FILE FROM TO         RMS level in dB of frames FROM..TO
  wav_tools.py contains FILE FROM TO REF
                                        exit 0 when frames FROM..TO of FILE
                                        appear sample for sample in REF
                                        (stereo; a mono REF on both sides);
                                        prints the offset: the frame of FILE
                                        that holds REF's frame 0
  wav_tools.py gain FILE FROM TO REF OFFSET LOOP
                                        level of frames FROM..TO of FILE over
                                        the level of the REF frames they were
                                        made from (FILE frame k from REF frame
                                        (k - OFFSET) mod LOOP), in dB
  wav_tools.py gap FILE FROM TO         the longest run of frames FROM..TO in
                                        which every channel is exactly zero
Negative FROM and TO count from the end (TO 0: the end).
"""
import math
import struct
import sys
import wave


def read(path):
    with wave.open(path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        if width != 2:
            sys.exit(f"{path}: only 16-bit files are compared")
        data = w.readframes(frames)
    return channels, data


def stereo(channels, data):
    if channels == 2:
        return data
    out = bytearray()
    for i in range(0, len(data), 2):
        out += data[i : i + 2] * 2
    return bytes(out)


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    channels, data = read(path)
    frames = len(data) // (2 * channels)
    if cmd == "frames":
        print(frames)
        return 0
    lo, hi = int(sys.argv[3]), int(sys.argv[4])
    if lo < 0:
        lo += frames
    if hi <= 0:
        hi += frames
    part = data[lo * 2 * channels : hi * 2 * channels]
    if cmd == "rms":
        samples = struct.unpack(f"<{len(part) // 2}h", part)
        power = sum(s * s for s in samples) / max(1, len(samples))
        print(f"{10 * math.log10(max(power, 1e-9) / 32768.0**2):.2f}")
        return 0
    if cmd == "contains":
        ref_channels, ref = read(sys.argv[5])
        ref = stereo(ref_channels, ref)
        at = ref.find(stereo(channels, part))
        while at >= 0 and at % 4:
            at = ref.find(stereo(channels, part), at + 1)
        if at < 0:
            print("not found")
            return 1
        print(lo - at // 4)
        return 0
    if cmd == "gap":
        # The longest run of frames in which every channel is exactly zero.
        samples = struct.unpack(f"<{len(part) // 2}h", part)
        best = run = 0
        for k in range(0, len(samples), channels):
            run = run + 1 if not any(samples[k : k + channels]) else 0
            best = max(best, run)
        print(best)
        return 0
    if cmd == "gain":
        ref_channels, ref = read(sys.argv[5])
        ref = stereo(ref_channels, ref)
        offset, loop = int(sys.argv[6]), int(sys.argv[7])
        mine = stereo(channels, part)
        theirs = bytearray()
        for k in range(lo, hi):
            at = ((k - offset) % loop) * 4
            theirs += ref[at : at + 4]

        def level(b):
            samples = struct.unpack(f"<{len(b) // 2}h", bytes(b))
            return sum(v * v for v in samples) / max(1, len(samples))

        print(f"{10 * math.log10(max(level(mine), 1e-9) / max(level(theirs), 1e-9)):.2f}")
        return 0
    sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    sys.exit(main())
