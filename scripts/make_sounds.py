#!/usr/bin/env python3
"""Writes the game's sound clips into data/audio/ (mono, 22050 Hz, 16-bit WAV).

Every clip is synthesised from sines, noise and envelopes with a fixed seed,
so running this again gives the same bytes. Usage: scripts/make_sounds.py [OUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def note(n):
    """Frequency of MIDI note n."""
    return 440.0 * 2 ** ((n - 69) / 12)


def env(t, dur, attack=0.005, release=0.05):
    if t < attack:
        return t / attack
    if t > dur - release:
        return max(0.0, (dur - t) / release)
    return 1.0


def tone(freq, dur, vol=0.5, shape="sine", decay=0.0, attack=0.005, release=0.05):
    out = []
    for i in range(int(dur * RATE)):
        t = i / RATE
        ph = 2 * math.pi * freq * t
        if shape == "square":
            s = 1.0 if math.sin(ph) >= 0 else -1.0
            s *= 0.5
        elif shape == "saw":
            s = 2 * ((freq * t) % 1.0) - 1.0
            s *= 0.6
        else:
            s = math.sin(ph)
        a = env(t, dur, attack, release) * (math.exp(-decay * t) if decay else 1.0)
        out.append(s * a * vol)
    return out


def sweep(f0, f1, dur, vol=0.5, shape="sine"):
    out, ph = [], 0.0
    n = int(dur * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (i / n)
        ph += 2 * math.pi * f / RATE
        s = math.sin(ph) if shape == "sine" else (2 * ((ph / (2 * math.pi)) % 1.0) - 1.0) * 0.6
        out.append(s * env(t, dur, 0.01, 0.08) * vol)
    return out


def noise(dur, vol=0.3, rng=None, smooth=0.0, decay=0.0):
    rng = rng or random.Random(7)
    out, last = [], 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        x = rng.uniform(-1, 1)
        last = last * smooth + x * (1 - smooth)
        a = env(t, dur, 0.01, 0.05) * (math.exp(-decay * t) if decay else 1.0)
        out.append(last * a * vol)
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, s in enumerate(p):
            out[i] += s
    return out


def silence(dur):
    return [0.0] * int(dur * RATE)


def melody(notes, step, vol=0.3, shape="sine", decay=3.0):
    return concat(*[tone(note(n), step, vol, shape, decay) if n else silence(step) for n in notes])


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.9 / peak if peak > 0.9 else 1.0
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))


def clips():
    rng = random.Random(1234)
    step = 0.25
    menu_lead = melody([72, 76, 79, 76, 74, 77, 81, 77], step, 0.25)
    menu_bass = melody([48, 0, 48, 0, 50, 0, 50, 0], step, 0.3, "sine", 1.5)
    game_lead = melody([69, 69, 72, 74, 76, 74, 72, 69, 67, 67, 69, 72, 74, 72, 69, 67], 0.125, 0.2, "square", 6.0)
    game_bass = melody([45, 45, 45, 45, 43, 43, 43, 43], 0.25, 0.3, "saw", 4.0)
    engine = [0.0] * int(1.0 * RATE)
    for i in range(len(engine)):
        t = i / RATE
        engine[i] = 0.4 * math.sin(2 * math.pi * 55 * t) * (0.6 + 0.4 * math.sin(2 * math.pi * 27.5 * t))
    return {
        "menu_music.wav": mix(menu_lead, menu_bass),
        "gameplay_music.wav": mix(game_lead, game_bass),
        "button_click.wav": mix(tone(1800, 0.04, 0.5, decay=80), noise(0.02, 0.2, rng)),
        "level_fail.wav": melody([67, 63, 60, 55], 0.3, 0.35, "saw", 2.5),
        "level_complete.wav": melody([60, 64, 67, 72, 0, 72], 0.18, 0.35, "square", 3.0),
        "ding.wav": tone(note(88), 0.6, 0.4, decay=6),
        "engine.wav": engine,
        "sliding.wav": mix(sweep(300, 1200, 0.25, 0.2), noise(0.25, 0.15, rng, smooth=0.6)),
        "countdown.wav": tone(note(81), 0.3, 0.4, "square", decay=8),
        "death.wav": mix(sweep(400, 60, 0.7, 0.4, "saw"), noise(0.7, 0.3, rng, smooth=0.3, decay=4)),
        "rain.wav": noise(2.0, 0.25, rng, smooth=0.85),
        "cash_collect.wav": concat(tone(note(84), 0.06, 0.35, "square", 20), tone(note(91), 0.12, 0.35, "square", 15)),
        "character.wav": concat(sweep(200, 800, 0.3, 0.3), tone(note(79), 0.3, 0.3, decay=5)),
        "start_engine.wav": concat(noise(0.25, 0.3, rng, smooth=0.7), sweep(40, 110, 0.6, 0.45, "saw")),
        "start_race.wav": concat(tone(note(76), 0.2, 0.35, "square", 6), silence(0.1), tone(note(88), 0.5, 0.4, "square", 3)),
        **nitro_clips(),
        **vehicle_clips(),
    }


def hiss(dur, rng):
    """Steady rushing noise over a low roar; no fade at either end, so it loops."""
    out, last, roar = [], 0.0, 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        last = last * 0.35 + rng.uniform(-1, 1) * 0.65
        roar = roar * 0.97 + rng.uniform(-1, 1) * 0.03
        # A whole number of flutter cycles in the clip keeps the loop seamless.
        flutter = 0.85 + 0.15 * math.sin(2 * math.pi * 6 * t / dur)
        out.append((0.35 * last + 2.5 * roar) * flutter)
    peak = max(abs(s) for s in out)
    return [s * 0.5 / peak for s in out]  # under the music, not over it


def pop(f0, dur, rng):
    """A blow-off: a sharp burst of air dropping in pitch."""
    return mix(noise(dur, 0.45, rng, smooth=0.2, decay=18), sweep(f0, f0 * 0.35, dur * 0.6, 0.3, "saw"))


def nitro_clips():
    # Their own generator, so the clips above keep their bytes.
    rng = random.Random(4321)
    return {
        "nitro.wav": hiss(1.0, rng),
        "blow_off_1.wav": pop(420, 0.3, rng),
        "blow_off_2.wav": pop(300, 0.4, rng),
        "blow_off_3.wav": pop(520, 0.25, rng),
    }


def engine_loop(f0, dur, rng):
    """An engine at steady revs: a firing fundamental strongest, a few
    harmonics and a little rumble. Whole cycles of everything in the clip keep
    the loop seamless, so the game can pitch it to any engine speed."""
    out = []
    rumble = [rng.uniform(-1, 1) for _ in range(int(dur * RATE))]
    for i in range(int(dur * RATE)):
        t = i / RATE
        ph = 2 * math.pi * f0 * t
        s = math.sin(ph) + 0.45 * math.sin(2 * ph + 0.3) + 0.3 * math.sin(3 * ph + 1.1) + 0.15 * math.sin(4 * ph)
        s *= 0.85 + 0.15 * math.sin(ph / 2)  # every other stroke a little harder
        out.append(0.4 * s + 0.04 * (rumble[i] + rumble[i - 1]))
    return out


def squeal(dur, rng):
    """Tyres sliding: a wavering high whine over hiss; loops seamlessly."""
    out, last = [], 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        wobble = 30 / 7 * math.sin(2 * math.pi * 7 * t)  # ±30 Hz, 7 times a second
        s = math.sin(2 * math.pi * (1400 * t + wobble)) + 0.5 * math.sin(2 * math.pi * (1900 * t - wobble))
        last = last * 0.5 + rng.uniform(-1, 1) * 0.5
        out.append(0.3 * s + 0.12 * last)
    return out


def vehicle_clips():
    # Their own generator, so the clips above keep their bytes.
    rng = random.Random(1818)
    return {
        "engine_loop.wav": engine_loop(110, 1.0, rng),
        "tyre_squeal.wav": squeal(1.0, rng),
        "impact.wav": mix(sweep(120, 40, 0.35, 0.5, "saw"), noise(0.45, 0.5, rng, smooth=0.5, decay=12),
                          tone(700, 0.2, 0.2, decay=20)),
    }


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "audio")
    os.makedirs(out_dir, exist_ok=True)
    for name, samples in clips().items():
        write(os.path.join(out_dir, name), samples)


if __name__ == "__main__":
    main()
