#!/usr/bin/env python3
"""One-time scaffold: wrote the game's first sounds (content/sounds/*.wav), UI
sprites (content/sprites/*.png) and content/CREDITS.md.

The committed files are the source now; edit them directly. Rerunning this
script overwrites them (use --out DIR to write elsewhere and pick pieces).

Standard library only. Every random choice comes from a generator seeded
per asset, so each run writes the same bytes.

Usage: tools/make_assets.py [--only NAME ...] [--out DIR] [--jobs N]
"""
import argparse
import concurrent.futures
import math
import os
import random
import struct
import sys
import wave
import zlib

TAU = 2.0 * math.pi
SFX_RATE = 44100
MUSIC_RATE = 22050


# ---------------------------------------------------------------------------
# Audio building blocks. A signal is a plain list of floats in [-1, 1].
# ---------------------------------------------------------------------------

def silence(seconds, rate=SFX_RATE):
    return [0.0] * int(round(seconds * rate))


def mix_into(dest, src, start=0, gain=1.0, wrap=False):
    """Adds src into dest from sample `start`; with wrap, tails that run past
    the end continue at the beginning (for seamless loops)."""
    n = len(dest)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dest[j] += v * gain
    return dest


def note_freq(name):
    """'A4' -> 440 Hz; sharps as 'F#5', flats as 'Bb3'."""
    semis = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    step = semis[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        step, rest = step + 1, rest[1:]
    elif rest[0] == "b":
        step, rest = step - 1, rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((step + 12 * (octave - 4)) / 12.0)


def envelope(n, rate, attack, decay_tau=None, release=0.0):
    """Linear attack, then exponential decay (decay_tau seconds) or a flat
    hold, ending in a linear release so the tail reaches exactly zero."""
    out = [0.0] * n
    a = max(1, int(attack * rate))
    r = int(release * rate)
    for i in range(n):
        if i < a:
            v = i / a
        elif decay_tau is not None:
            v = math.exp(-(i - a) / (decay_tau * rate))
        else:
            v = 1.0
        if r and i >= n - r:
            v *= (n - 1 - i) / r
        out[i] = v
    return out


def additive(freqs, partials, env, rate=SFX_RATE, phase_seed=0.0):
    """Sum of partials (multiple, gain, extra decay per second) following a
    per-sample fundamental frequency list `freqs` and amplitude list `env`."""
    n = len(env)
    out = [0.0] * n
    for mult, gain, damping in partials:
        phase = phase_seed * mult
        for i in range(n):
            phase += TAU * freqs[i] * mult / rate
            damp = math.exp(-damping * i / rate) if damping else 1.0
            out[i] += math.sin(phase) * gain * damp * env[i]
    return out


def glide(f0, f1, n, curve=1.0):
    """Per-sample frequency sliding exponentially from f0 to f1."""
    if n <= 1:
        return [f0] * n
    return [f0 * (f1 / f0) ** ((i / (n - 1)) ** curve) for i in range(n)]


def white_noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


class Biquad:
    """RBJ cookbook filter; coefficients can be retuned while running."""

    def __init__(self, kind, freq, q, rate):
        self.kind, self.rate = kind, rate
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.tune(freq, q)

    def tune(self, freq, q):
        w0 = TAU * min(freq, self.rate * 0.45) / self.rate
        alpha = math.sin(w0) / (2.0 * q)
        cw = math.cos(w0)
        if self.kind == "lowpass":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "highpass":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        else:  # bandpass, 0 dB peak gain
            b0, b1, b2 = alpha, 0.0, -alpha
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cw / a0, (1 - alpha) / a0

    def step(self, x):
        y = (self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2
             - self.a1 * self.y1 - self.a2 * self.y2)
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y

    def run(self, signal):
        return [self.step(x) for x in signal]


def filtered(signal, kind, freq, q=0.707, rate=SFX_RATE):
    return Biquad(kind, freq, q, rate).run(signal)


def multiply(a, b):
    return [x * y for x, y in zip(a, b)]


def add(*signals):
    n = max(len(s) for s in signals)
    out = [0.0] * n
    for s in signals:
        for i, v in enumerate(s):
            out[i] += v
    return out


def fade_edges(signal, rate, fade_in=0.002, fade_out=0.004):
    n = len(signal)
    fi, fo = max(1, int(fade_in * rate)), max(1, int(fade_out * rate))
    for i in range(min(fi, n)):
        signal[i] *= i / fi
    for i in range(min(fo, n)):
        signal[n - 1 - i] *= i / fo
    return signal


def loop_crossfade(signal, loop_len, fade_len):
    """Turns loop_len + fade_len samples into a loop_len loop whose end runs
    straight into its start: the extra tail is faded into the head with an
    equal-power curve (the parts are uncorrelated noise)."""
    out = signal[:loop_len]
    for i in range(fade_len):
        t = i / fade_len
        out[i] = (signal[i] * math.sin(0.5 * math.pi * t)
                  + signal[loop_len + i] * math.cos(0.5 * math.pi * t))
    return out


def peak(signal):
    return max(abs(v) for v in signal)


def rms(signal):
    return math.sqrt(sum(v * v for v in signal) / len(signal))


def db(level):
    return 10.0 ** (level / 20.0)


def scaled(signal, gain):
    return [v * gain for v in signal]


def normalize_peak(signal, dbfs):
    return scaled(signal, db(dbfs) / peak(signal))


def normalize_rms(signal, dbfs, max_peak_dbfs=-1.0):
    gain = db(dbfs) / rms(signal)
    if peak(signal) * gain > db(max_peak_dbfs):
        raise ValueError("music would clip at the requested loudness")
    return scaled(signal, gain)


def write_wav(path, signal, rate):
    if peak(signal) > 1.0:
        raise ValueError(f"{path}: signal clips (peak {peak(signal):.3f})")
    frames = struct.pack("<%dh" % len(signal),
                         *(int(round(v * 32767.0)) for v in signal))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


# ---------------------------------------------------------------------------
# Sound effects
# ---------------------------------------------------------------------------

def tap(f_start, f_end, tone_tau, click_gain, seed):
    """A short UI tap: a fast downward chirp over a tiny noise click."""
    rate, n = SFX_RATE, int(0.060 * SFX_RATE)
    rng = random.Random(seed)
    env = envelope(n, rate, attack=0.0015, decay_tau=tone_tau, release=0.004)
    body = additive(glide(f_start, f_end, n, curve=0.35),
                    [(1.0, 1.0, 0.0), (2.0, 0.22, 60.0), (3.02, 0.08, 120.0)], env)
    click = filtered(white_noise(n, rng), "highpass", 3500.0)
    click = multiply(click, envelope(n, rate, attack=0.0005, decay_tau=0.0025))
    return fade_edges(add(body, scaled(click, click_gain)), rate)


def sound_button():
    return normalize_peak(tap(1900.0, 1150.0, 0.013, 0.35, seed=11), -3.0)


def sound_button_alt():
    return normalize_peak(tap(1500.0, 980.0, 0.016, 0.28, seed=12), -3.0)


def soft_square(freq, n, env, rate=SFX_RATE):
    """Odd harmonics with gentle roll-off: a rounded chip-tune square."""
    partials = [(1.0, 1.0, 0.0), (3.0, 0.28, 8.0), (5.0, 0.12, 16.0), (7.0, 0.05, 24.0)]
    return additive([freq] * n, partials, env, rate)


def sound_coin():
    rate = SFX_RATE
    out = silence(0.48)
    n1, n2 = int(0.075 * rate), int(0.40 * rate)
    first = soft_square(note_freq("B5"), n1,
                        envelope(n1, rate, attack=0.002, release=0.008))
    second = soft_square(note_freq("E6"), n2,
                         envelope(n2, rate, attack=0.002, decay_tau=0.11, release=0.03))
    mix_into(out, first, 0)
    mix_into(out, second, int(0.070 * rate))
    return normalize_peak(fade_edges(out, rate), -3.0)


def brass_note(name, seconds, vibrato=0.0, rate=SFX_RATE):
    """A bright fanfare voice: sawtooth-like partials whose top end mellows
    as the note holds, with optional delayed vibrato."""
    n = int(seconds * rate)
    f = note_freq(name)
    freqs = []
    for i in range(n):
        t = i / rate
        depth = vibrato * min(1.0, max(0.0, (t - 0.12) / 0.2))
        freqs.append(f * (1.0 + depth * math.sin(TAU * 5.5 * t)))
    partials = [(k, 1.0 / k, 2.5 * (k - 1)) for k in range(1, 9)]
    env = envelope(n, rate, attack=0.012, decay_tau=seconds * 1.6, release=min(0.08, seconds * 0.4))
    return additive(freqs, partials, env, rate)


def sound_win():
    rate = SFX_RATE
    out = silence(1.25)
    run = [("G4", 0.00), ("C5", 0.09), ("E5", 0.18), ("G5", 0.27)]
    for name, at in run:
        mix_into(out, brass_note(name, 0.16), int(at * rate), 0.8)
    for name, gain in [("C6", 1.0), ("G5", 0.55), ("E5", 0.5), ("C5", 0.45)]:
        mix_into(out, brass_note(name, 0.85, vibrato=0.004), int(0.38 * rate), gain)
    sparkle = chime_notes(["C7", "G7"], [0.40, 0.46], 0.5, gain=0.18)
    mix_into(out, sparkle, 0)
    return normalize_peak(fade_edges(out, rate, fade_out=0.02), -3.0)


def clunk(thump_hz, knock_hz, snap_hz, second_snap, seed):
    """A part seating itself: low thump, woody knock and a plastic snap."""
    rate, n = SFX_RATE, int(0.150 * SFX_RATE)
    rng = random.Random(seed)
    thump = additive(glide(thump_hz * 1.8, thump_hz, n, curve=0.3), [(1.0, 1.0, 0.0)],
                     envelope(n, rate, attack=0.001, decay_tau=0.028, release=0.01))
    knock = additive([knock_hz] * n, [(1.0, 1.0, 0.0), (2.3, 0.4, 80.0)],
                     envelope(n, rate, attack=0.0007, decay_tau=0.012))
    snap_env = envelope(n, rate, attack=0.0003, decay_tau=0.004)
    snap = multiply(filtered(white_noise(n, rng), "bandpass", snap_hz, q=1.4), snap_env)
    out = add(scaled(thump, 0.9), scaled(knock, 0.35), scaled(snap, 1.6))
    if second_snap:
        echo = [0.0] * int(0.022 * rate) + scaled(snap, 0.45)
        out = add(out, echo[:n])
    return fade_edges(out, rate, fade_out=0.01)


def sound_pick():
    return normalize_peak(clunk(150.0, 620.0, 2600.0, False, seed=21), -3.0)


def sound_pick_alt():
    return normalize_peak(clunk(175.0, 760.0, 3200.0, True, seed=22), -3.0)


def sound_drag():
    rate, n = SFX_RATE, int(0.30 * SFX_RATE)
    rng = random.Random(31)
    noise = white_noise(n, rng)
    band = Biquad("bandpass", 500.0, 1.1, rate)
    out = []
    for i, x in enumerate(noise):
        t = i / (n - 1)
        if i % 16 == 0:
            band.tune(500.0 * (2600.0 / 500.0) ** math.sin(0.5 * math.pi * t), 1.1)
        shape = math.sin(math.pi * t ** 0.8) ** 2
        out.append(band.step(x) * shape)
    out = filtered(out, "lowpass", 4500.0)
    return normalize_peak(fade_edges(out, rate), -8.0)


def bell(freq, seconds, rate=SFX_RATE):
    n = int(seconds * rate)
    partials = [(1.0, 1.0, 0.0), (2.0, 0.35, 4.0), (2.76, 0.22, 7.0), (5.4, 0.10, 14.0)]
    env = envelope(n, rate, attack=0.002, decay_tau=seconds * 0.3, release=0.02)
    return additive([freq] * n, partials, env, rate)


def chime_notes(names, times, seconds, gain=1.0, total=None, rate=SFX_RATE):
    end = total if total is not None else max(times) + seconds
    out = silence(end, rate)
    for name, at in zip(names, times):
        mix_into(out, bell(note_freq(name), seconds, rate), int(at * rate), gain)
    return out


def sound_star():
    rate = SFX_RATE
    rng = random.Random(41)
    out = chime_notes(["E6", "G6", "B6", "E7"], [0.0, 0.05, 0.10, 0.15], 0.7, total=0.9)
    for _ in range(14):
        at = rng.uniform(0.08, 0.5)
        f = rng.uniform(3500.0, 6500.0)
        n = int(0.06 * rate)
        glint = additive([f] * n, [(1.0, 1.0, 0.0)],
                         envelope(n, rate, attack=0.001, decay_tau=0.012, release=0.005))
        mix_into(out, glint, int(at * rate), rng.uniform(0.05, 0.12))
    return normalize_peak(fade_edges(out, rate, fade_out=0.03), -3.0)


def sound_timer_alert():
    """One second of beep-tick-beep-tick. Every event starts and ends at
    silence inside the second, so the file loops without a seam."""
    rate = SFX_RATE
    rng = random.Random(51)
    out = silence(1.0)
    nb = int(0.085 * rate)
    beep_env = envelope(nb, rate, attack=0.004, release=0.012)
    beep = additive([note_freq("C6")] * nb, [(1.0, 1.0, 0.0), (2.0, 0.3, 0.0), (3.0, 0.12, 0.0)], beep_env)
    nt = int(0.02 * rate)
    tick = multiply(filtered(white_noise(nt, rng), "bandpass", 4200.0, q=2.0),
                    envelope(nt, rate, attack=0.0004, decay_tau=0.003, release=0.002))
    for at in (0.02, 0.52):
        mix_into(out, beep, int(at * rate))
    for at in (0.27, 0.77):
        mix_into(out, tick, int(at * rate), 1.8)
    return normalize_peak(out, -4.0)


def sound_blower():
    """One second of rushing air over a low motor hum. The noise loop is
    crossfaded; the hum and flutter complete whole cycles in the second."""
    rate = SFX_RATE
    rng = random.Random(61)
    n, fade = rate, int(0.15 * rate)
    noise = white_noise(n + fade + 2000, rng)
    air = filtered(filtered(noise, "lowpass", 2400.0), "highpass", 180.0)[2000:]
    rush = scaled(filtered(noise, "bandpass", 900.0, q=0.8)[2000:], 1.4)
    air = loop_crossfade(add(air, rush), n, fade)
    out = []
    for i in range(n):
        t = i / rate
        hum = (0.10 * math.sin(TAU * 120 * t) + 0.05 * math.sin(TAU * 240 * t)
               + 0.03 * math.sin(TAU * 360 * t))
        flutter = 1.0 + 0.06 * math.sin(TAU * 4 * t) + 0.03 * math.sin(TAU * 11 * t)
        out.append(air[i] * flutter + hum)
    return normalize_peak(out, -6.0)


def sound_screwdriver():
    """Electric screwdriver: spins up, runs, bogs down as the screw seats,
    then stops."""
    rate = SFX_RATE
    rng = random.Random(71)
    n = int(1.5 * rate)
    freqs, env = [], []
    for i in range(n):
        t = i / rate
        f = 175.0 * min(1.0, 0.35 + t / 0.12)
        f *= 1.0 + 0.015 * math.sin(TAU * 3.0 * t)
        if t > 1.05:
            f *= 1.0 - 0.22 * min(1.0, (t - 1.05) / 0.3)
        if t > 1.38:
            f *= max(0.05, 1.0 - (t - 1.38) / 0.12)
        freqs.append(f)
        env.append(min(1.0, t / 0.03) * (1.0 if t < 1.38 else max(0.0, 1.0 - (t - 1.38) / 0.12)))
    partials = [(k, 1.0 / k, 0.0) for k in range(1, 11)] + [(7.3, 0.25, 0.0), (13.1, 0.1, 0.0)]
    motor = filtered(additive(freqs, partials, env), "lowpass", 3200.0)
    gears = multiply(filtered(white_noise(n, rng), "bandpass", 2800.0, q=1.5), env)
    out = []
    phase = 0.0
    for i in range(n):
        phase += TAU * freqs[i] / 6.0 / rate
        rattle = 0.85 + 0.15 * math.sin(phase)
        out.append((motor[i] + 0.25 * gears[i]) * rattle)
    return normalize_peak(fade_edges(out, rate, fade_out=0.01), -7.0)


def sound_fail():
    """Descending 'aww': three sagging notes, the last bending down with a
    slow sad vibrato and losing brightness."""
    rate = SFX_RATE
    out = silence(0.82)
    notes = [("G4", 0.00, 0.21, 1.0), ("F#4", 0.20, 0.21, 1.0), ("F4", 0.40, 0.42, 0.945)]
    for name, at, seconds, bend in notes:
        n = int(seconds * rate)
        f0 = note_freq(name)
        freqs = [f0 * bend ** (i / n) * (1.0 + 0.012 * math.sin(TAU * 6.0 * i / rate) * (i / n))
                 for i in range(n)]
        partials = [(1.0, 1.0, 0.0), (2.0, 0.55, 3.0), (3.0, 0.32, 6.0), (4.0, 0.16, 9.0), (5.0, 0.07, 12.0)]
        env = envelope(n, rate, attack=0.02, decay_tau=seconds * 2.0, release=0.05)
        mix_into(out, additive(freqs, partials, env), int(at * rate))
    out = filtered(out, "lowpass", 2500.0)
    return normalize_peak(fade_edges(out, rate, fade_out=0.02), -6.0)


# ---------------------------------------------------------------------------
# Music: a short piece rendered into a circular buffer, so note tails and
# echoes that run past the end come back in at the start and the loop has
# no seam.
# ---------------------------------------------------------------------------

TABLE_SIZE = 4096


def wavetable(partials):
    table = [sum(g * math.sin(TAU * k * i / TABLE_SIZE) for k, g in partials)
             for i in range(TABLE_SIZE)]
    top = max(abs(v) for v in table)
    return [v / top for v in table]


PAD_TABLE = wavetable([(1, 1.0), (2, 0.22), (3, 0.08), (4, 0.03)])
PLUCK_TABLE = wavetable([(1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1), (5, 0.05)])
BASS_TABLE = wavetable([(1, 1.0), (2, 0.3), (3, 0.08)])


def table_voice(table, freq, env, rate, phase=0.0, detune_hz=0.0):
    step = (freq + detune_hz) * TABLE_SIZE / rate
    pos = phase * TABLE_SIZE
    out = [0.0] * len(env)
    for i, e in enumerate(env):
        idx = int(pos)
        frac = pos - idx
        a = table[idx % TABLE_SIZE]
        b = table[(idx + 1) % TABLE_SIZE]
        out[i] = (a + (b - a) * frac) * e
        pos += step
    return out


def pad_chord(names, seconds, rate, rng):
    attack, release = 0.5, 1.2
    n = int((seconds + release) * rate)
    env = [0.0] * n
    hold_end = int(seconds * rate)
    for i in range(n):
        v = min(1.0, i / (attack * rate))
        if i > hold_end:
            v *= max(0.0, 1.0 - (i - hold_end) / (release * rate)) ** 2
        env[i] = v
    out = [0.0] * n
    for name in names:
        f = note_freq(name)
        for detune in (-0.0025, 0.0025):
            voice = table_voice(PAD_TABLE, f, env, rate, rng.random(), f * detune)
            for i, v in enumerate(voice):
                out[i] += v
    return out


def pluck(name, rate, gain=1.0, tau=0.35, table=PLUCK_TABLE):
    f = note_freq(name)
    n = int(tau * 5 * rate)
    env = envelope(n, rate, attack=0.004, decay_tau=tau, release=0.05)
    bright = table_voice(table, f, env, rate)
    soft = table_voice(PAD_TABLE, f, env, rate, 0.25)
    out = [0.0] * n
    fade = 0.08 * rate
    for i in range(n):
        w = math.exp(-i / fade)
        out[i] = gain * (bright[i] * w + soft[i] * (1.0 - w))
    return out


def circular_echo(signal, delay, feedback, wet):
    """Feedback delay on a loop: run two laps so the echo state at the start
    already carries the end of the loop."""
    n = len(signal)
    buf = [0.0] * n
    for _ in range(2):
        for i in range(n):
            buf[i] = signal[i] + feedback * buf[(i - delay) % n]
    return [s + wet * (b - s) for s, b in zip(signal, buf)]


def shaker(rate, rng, seconds=0.05):
    n = int(seconds * rate)
    noise = filtered(white_noise(n, rng), "highpass", 6000.0, rate=rate)
    return multiply(noise, envelope(n, rate, attack=0.003, decay_tau=0.012, release=0.01))


def render_song(song, seed):
    rate = MUSIC_RATE
    rng = random.Random(seed)
    beat = 60.0 / song["bpm"]
    bar = 4 * beat
    n = int(round(len(song["chords"]) * bar * rate))
    pads, lead, low, perc = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
    for index, chord in enumerate(song["chords"]):
        mix_into(pads, pad_chord(chord, bar, rate, rng), int(index * bar * rate), wrap=True)
    for bar_index, notes in enumerate(song["melody"]):
        for at, name in notes:
            start = int((bar_index * bar + at * beat) * rate)
            mix_into(lead, pluck(name, rate, tau=song["pluck_tau"]), start, wrap=True)
    for bar_index, notes in enumerate(song["bass"]):
        for at, name in notes:
            start = int((bar_index * bar + at * beat) * rate)
            mix_into(low, pluck(name, rate, tau=0.3, table=BASS_TABLE), start, wrap=True)
    if song["shaker"]:
        for step in range(int(len(song["chords"]) * 8)):
            accent = 1.0 if step % 2 else 0.45
            mix_into(perc, shaker(rate, rng), int(step * beat / 2 * rate), accent, wrap=True)
    lead = circular_echo(lead, int(0.75 * beat * rate), 0.35, 0.35)
    mix = [0.55 * p + 0.5 * m + 0.45 * b for p, m, b in zip(pads, lead, low)]
    # A gentle low-pass keeps the plucks soft; run over two laps to wrap.
    lp = Biquad("lowpass", song["tone_hz"], 0.707, rate)
    lp.run(mix)
    mix = [m + song["shaker"] * s for m, s in zip(lp.run(mix), perc)]
    return normalize_rms(mix, -18.0)


def parse_line(text):
    """'0:E5 1.5:D5' -> [(0.0, 'E5'), (1.5, 'D5')]."""
    out = []
    for item in text.split():
        at, name = item.split(":")
        out.append((float(at), name))
    return out


MENU_SONG = {
    "bpm": 120, "pluck_tau": 0.45, "shaker": 0.0, "tone_hz": 3800.0,
    "chords": [["C3", "G3", "B3", "E4"], ["A2", "E3", "G3", "C4"],
               ["F2", "C3", "E3", "A3"], ["G2", "D3", "G3", "B3"],
               ["C3", "G3", "B3", "E4"], ["A2", "E3", "G3", "C4"],
               ["F2", "C3", "E3", "A3"], ["G2", "D3", "F3", "B3"]],
    "melody": [parse_line(s) for s in [
        "0:E5 1.5:D5 2:C5 3:G4", "0:A4 1:C5 2:E5",
        "0:F5 1.5:E5 2:C5 3:A4", "0:B4 1:D5 2:G5",
        "0:E5 1:G5 2:B5 3:G5", "0:A5 1.5:G5 2:E5",
        "0:F5 1:E5 2:D5 3:C5", "0:D5 2:B4 3:G4"]],
    "bass": [parse_line(s) for s in [
        "0:C3 2.5:G2", "0:A2 2.5:E2", "0:F2 2.5:C3", "0:G2 2.5:D3",
        "0:C3 2.5:G2", "0:A2 2.5:E2", "0:F2 2.5:C3", "0:G2 2:B2 3:D3"]],
}

GAME_SONG = {
    "bpm": 120, "pluck_tau": 0.28, "shaker": 0.25, "tone_hz": 4500.0,
    "chords": [["G3", "B3", "D4"], ["F#3", "A3", "D4"], ["E3", "G3", "B3"], ["E3", "G3", "C4"],
               ["G3", "B3", "D4"], ["F#3", "A3", "D4"], ["E3", "G3", "C4"], ["F#3", "A3", "D4"]],
    "melody": [parse_line(s) for s in [
        "0:B4 .5:D5 1:G5 2:F#5 2.5:G5 3:D5",
        "0:A4 .5:D5 1:F#5 2:E5 2.5:F#5 3:A5",
        "0:G5 1:E5 1.5:B4 2:E5 3:G5 3.5:F#5",
        "0:E5 1.5:D5 2:C5 3:E5",
        "0:D5 .5:G5 1:B5 2:A5 2.5:G5 3:D5",
        "0:F#5 .5:A5 1:A5 2:F#5 2.5:E5 3:D5",
        "0:E5 .5:G5 1:G5 2:E5 3:C5",
        "0:D5 1:F#5 1.5:E5 2:D5 3:A4"]],
    "bass": [parse_line(s) for s in [
        "0:G2 1:G2 1.5:D3 2:G2 3:D3", "0:D2 1:D2 1.5:A2 2:D3 3:A2",
        "0:E2 1:E2 1.5:B2 2:E3 3:B2", "0:C3 1:C3 1.5:G2 2:C3 3:G2",
        "0:G2 1:G2 1.5:D3 2:G2 3:D3", "0:D2 1:D2 1.5:A2 2:D3 3:A2",
        "0:C3 1:C3 1.5:G2 2:C3 3:E3", "0:D3 1:D3 1.5:A2 2:D3 3:F#2"]],
}


def sound_music_menu():
    return render_song(MENU_SONG, seed=81)


def sound_music_game():
    return render_song(GAME_SONG, seed=82)


SOUNDS = {
    "button": (sound_button, SFX_RATE),
    "button_alt": (sound_button_alt, SFX_RATE),
    "coin": (sound_coin, SFX_RATE),
    "win": (sound_win, SFX_RATE),
    "pick": (sound_pick, SFX_RATE),
    "pick_alt": (sound_pick_alt, SFX_RATE),
    "drag": (sound_drag, SFX_RATE),
    "star": (sound_star, SFX_RATE),
    "timer_alert": (sound_timer_alert, SFX_RATE),
    "blower": (sound_blower, SFX_RATE),
    "screwdriver": (sound_screwdriver, SFX_RATE),
    "fail": (sound_fail, SFX_RATE),
    "music_menu": (sound_music_menu, MUSIC_RATE),
    "music_game": (sound_music_game, MUSIC_RATE),
}


# ---------------------------------------------------------------------------
# Images. A shape is a signed distance function in pixel units (negative
# inside) plus a bounding box. A pixel's coverage is 0.5 - distance,
# clamped to [0, 1], which gives a clean one-pixel anti-aliased edge.
# ---------------------------------------------------------------------------

HUGE = 1.0e6


def expand(bbox, r):
    return (bbox[0] - r, bbox[1] - r, bbox[2] + r, bbox[3] + r)


def rotate_point(x, y, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    return cx + dx * c - dy * s, cy + dx * s + dy * c


class Shape:
    def __init__(self, fn, bbox):
        self.fn = fn
        self.bbox = bbox

    def __or__(self, other):
        return union(self, other)

    def __sub__(self, other):
        fa, fb = self.fn, other.fn
        return Shape(lambda x, y: max(fa(x, y), -fb(x, y)), self.bbox)

    def __and__(self, other):
        fa, fb = self.fn, other.fn
        a, b = self.bbox, other.bbox
        box = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
        return Shape(lambda x, y: max(fa(x, y), fb(x, y)), box)

    def grow(self, r):
        f = self.fn
        return Shape(lambda x, y: f(x, y) - r, expand(self.bbox, max(r, 0.0)))

    def ring(self, half_width):
        """The band of the given half width around this shape's edge."""
        f = self.fn
        return Shape(lambda x, y: abs(f(x, y)) - half_width, expand(self.bbox, half_width))

    def moved(self, dx, dy):
        f = self.fn
        b = self.bbox
        return Shape(lambda x, y: f(x - dx, y - dy), (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy))

    def rotated(self, angle, cx, cy):
        f = self.fn
        c, s = math.cos(-angle), math.sin(-angle)

        def fn(x, y):
            dx, dy = x - cx, y - cy
            return f(cx + dx * c - dy * s, cy + dx * s + dy * c)
        b = self.bbox
        corners = [rotate_point(px, py, angle, cx, cy)
                   for px in (b[0], b[2]) for py in (b[1], b[3])]
        xs, ys = [p[0] for p in corners], [p[1] for p in corners]
        return Shape(fn, (min(xs), min(ys), max(xs), max(ys)))

    def mirrored(self, cx):
        f = self.fn
        b = self.bbox
        return Shape(lambda x, y: f(2 * cx - x, y), (2 * cx - b[2], b[1], 2 * cx - b[0], b[3]))


def union(*shapes):
    fns = [s.fn for s in shapes]
    box = (min(s.bbox[0] for s in shapes), min(s.bbox[1] for s in shapes),
           max(s.bbox[2] for s in shapes), max(s.bbox[3] for s in shapes))
    if len(fns) == 2:
        fa, fb = fns
        return Shape(lambda x, y: min(fa(x, y), fb(x, y)), box)
    return Shape(lambda x, y: min(f(x, y) for f in fns), box)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    """Close to exact near the edge, which is all anti-aliasing needs."""
    def fn(x, y):
        px, py = (x - cx) / rx, (y - cy) / ry
        k0 = math.hypot(px, py)
        k1 = math.hypot(px / rx, py / ry)
        if k1 == 0.0:
            return -min(rx, ry)
        return k0 * (k0 - 1.0) / k1
    return Shape(fn, (cx - rx, cy - ry, cx + rx, cy + ry))


def rounded_box(cx, cy, hw, hh, r=0.0):
    r = min(r, hw, hh)

    def fn(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return Shape(fn, (cx - hw, cy - hh, cx + hw, cy + hh))


def box(x0, y0, x1, y1, r=0.0):
    return rounded_box((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r)


def capsule(ax, ay, bx, by, r):
    bax, bay = bx - ax, by - ay
    length2 = bax * bax + bay * bay or 1e-9

    def fn(x, y):
        pax, pay = x - ax, y - ay
        h = min(1.0, max(0.0, (pax * bax + pay * bay) / length2))
        return math.hypot(pax - bax * h, pay - bay * h) - r
    return Shape(fn, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polyline(points, r):
    return union(*[capsule(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def polygon(points):
    pts = list(points)
    n = len(pts)

    def fn(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        sign = 1.0
        j = n - 1
        for i in range(n):
            vix, viy = pts[i]
            vjx, vjy = pts[j]
            ex, ey = vjx - vix, vjy - viy
            wx, wy = x - vix, y - viy
            h = min(1.0, max(0.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * h, wy - ey * h
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= viy, y < vjy, ex * wy > ey * wx
            if (c1 and c2 and c3) or not (c1 or c2 or c3):
                sign = -sign
            j = i
        return sign * math.sqrt(d)
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return Shape(fn, (min(xs), min(ys), max(xs), max(ys)))


def inset_polygon(points, r):
    """Moves every edge of a simple polygon inwards by r."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n))
    inward = 1.0 if area > 0 else -1.0
    lines = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        length = math.hypot(bx - ax, by - ay)
        nx, ny = -(by - ay) / length * inward, (bx - ax) / length * inward
        lines.append(((ax + nx * r, ay + ny * r), (bx - ax, by - ay)))
    out = []
    for i in range(n):
        (p, d), (q, e) = lines[i - 1], lines[i]
        cross = d[0] * e[1] - d[1] * e[0]
        t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / cross
        out.append((p[0] + d[0] * t, p[1] + d[1] * t))
    return out


def rounded_polygon(points, r):
    """The polygon with its convex corners rounded to radius r, same size."""
    return polygon(inset_polygon(points, r)).grow(r)


def arc(cx, cy, r, start, span, half_width):
    """A stroke along a circle from angle `start` through `span` radians
    (increasing angle, clockwise on screen), with round caps."""
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (start, start + span)]

    def fn(x, y):
        dx, dy = x - cx, y - cy
        t = (math.atan2(dy, dx) - start) % TAU
        if t <= span:
            return abs(math.hypot(dx, dy) - r) - half_width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width
    rr = r + half_width
    return Shape(fn, (cx - rr, cy - rr, cx + rr, cy + rr))


def half_plane(nx, ny, c):
    """Points with nx*x + ny*y < c (n is normalised here)."""
    length = math.hypot(nx, ny)
    nx, ny, c = nx / length, ny / length, c / length
    return Shape(lambda x, y: nx * x + ny * y - c, (-HUGE, -HUGE, HUGE, HUGE))


def polar_repeat(shape, count, cx, cy):
    """Copies a shape drawn around angle 0 to `count` evenly spaced angles."""
    f = shape.fn
    sector = TAU / count
    reach = max(abs(v) for v in (shape.bbox[0] - cx, shape.bbox[2] - cx,
                                 shape.bbox[1] - cy, shape.bbox[3] - cy)) * 1.5

    def fn(x, y):
        dx, dy = x - cx, y - cy
        radius = math.hypot(dx, dy)
        base = math.atan2(dy, dx)
        index = math.floor(base / sector + 0.5)
        best = HUGE
        for k in (index - 1, index, index + 1):
            a = base - k * sector
            best = min(best, f(cx + radius * math.cos(a), cy + radius * math.sin(a)))
        return best
    return Shape(fn, (cx - reach, cy - reach, cx + reach, cy + reach))


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, alpha)


def lerp_colour(c0, c1, t):
    t = min(1.0, max(0.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vertical_gradient(top, bottom, y0, y1):
    c0, c1 = rgb(top), rgb(bottom)
    return lambda x, y: lerp_colour(c0, c1, (y - y0) / (y1 - y0))


def radial_gradient(inner, outer, cx, cy, r):
    c0, c1 = rgb(inner), rgb(outer)
    return lambda x, y: lerp_colour(c0, c1, math.hypot(x - cx, y - cy) / r)


class Canvas:
    """Premultiplied RGBA in floats; shapes are composited source-over."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        size = width * height
        self.r, self.g, self.b, self.a = [0.0] * size, [0.0] * size, [0.0] * size, [0.0] * size

    def fill(self, shape, colour, soft=1.0, opacity=1.0):
        """Paints a shape; colour is '#rrggbb', an (r, g, b, a) tuple or a
        function of (x, y) giving one. soft widens the edge (for shadows)."""
        if isinstance(colour, str):
            colour = rgb(colour)
        paint_at = colour if callable(colour) else None
        x0, y0, x1, y1 = expand(shape.bbox, soft + 1.0)
        ix0, iy0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        ix1, iy1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        f = shape.fn
        R, G, B, A = self.r, self.g, self.b, self.a
        cr, cg, cb, ca = (0.0, 0.0, 0.0, 0.0) if paint_at else colour
        for py in range(iy0, iy1):
            fy = py + 0.5
            row = py * self.w
            for px in range(ix0, ix1):
                fx = px + 0.5
                cover = 0.5 - f(fx, fy) / soft
                if cover <= 0.0:
                    continue
                if cover > 1.0:
                    cover = 1.0
                if paint_at:
                    cr, cg, cb, ca = paint_at(fx, fy)
                alpha = ca * cover * opacity
                keep = 1.0 - alpha
                i = row + px
                R[i] = cr * alpha + R[i] * keep
                G[i] = cg * alpha + G[i] * keep
                B[i] = cb * alpha + B[i] * keep
                A[i] = alpha + A[i] * keep

    def paint(self, colour_at):
        """Composites a colour function over every pixel."""
        for py in range(self.h):
            for px in range(self.w):
                cr, cg, cb, ca = colour_at(px + 0.5, py + 0.5)
                if ca <= 0.0:
                    continue
                i = py * self.w + px
                keep = 1.0 - ca
                self.r[i] = cr * ca + self.r[i] * keep
                self.g[i] = cg * ca + self.g[i] * keep
                self.b[i] = cb * ca + self.b[i] * keep
                self.a[i] = ca + self.a[i] * keep

    def rgba_bytes(self):
        """Straight-alpha RGBA8. Fully transparent pixels take the colour of
        their visible neighbours so filtering never pulls in a dark fringe."""
        w, h = self.w, self.h
        colour = [None] * (w * h)
        out = bytearray(w * h * 4)
        for i in range(w * h):
            a = self.a[i]
            if a > 0.5 / 255.0:
                colour[i] = (self.r[i] / a, self.g[i] / a, self.b[i] / a)
        bleed_colours(colour, w, h, passes=3)
        fallback = average_colour(colour)
        for i in range(w * h):
            c = colour[i] or fallback
            out[4 * i:4 * i + 4] = bytes((to_byte(c[0]), to_byte(c[1]), to_byte(c[2]), to_byte(self.a[i])))
        return bytes(out)


def to_byte(v):
    return max(0, min(255, int(round(v * 255.0))))


def bleed_colours(colour, w, h, passes):
    for _ in range(passes):
        grown = list(colour)
        for y in range(h):
            for x in range(w):
                i = y * w + x
                if colour[i] is not None:
                    continue
                near = [colour[j] for j in (i - 1 if x > 0 else -1, i + 1 if x < w - 1 else -1,
                                            i - w if y > 0 else -1, i + w if y < h - 1 else -1)
                        if j >= 0 and colour[j] is not None]
                if near:
                    grown[i] = tuple(sum(c[k] for c in near) / len(near) for k in range(3))
        colour[:] = grown


def average_colour(colour):
    known = [c for c in colour if c is not None]
    if not known:
        return (1.0, 1.0, 1.0)
    return tuple(sum(c[k] for c in known) / len(known) for k in range(3))


def png_bytes(width, height, rgba):
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    stride = width * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, canvas):
    with open(path, "wb") as f:
        f.write(png_bytes(canvas.w, canvas.h, canvas.rgba_bytes()))


# ---------------------------------------------------------------------------
# Sprite recipes
# ---------------------------------------------------------------------------

INK = "#22304A"
WHITE = "#FFFFFF"
STEEL_LIGHT, STEEL, STEEL_DARK = "#E2E8F0", "#A9B6C7", "#64748B"
SLATE, SLATE_DARK = "#475569", "#334155"
GOLD_LIGHT, GOLD, GOLD_DARK, GOLD_EDGE = "#FFE680", "#FFC933", "#F59E0B", "#B45309"
BLUE_LIGHT, BLUE, BLUE_DARK = "#7CC4FF", "#3B82F6", "#1D4ED8"
GREEN_LIGHT, GREEN, GREEN_DARK = "#6EE7A0", "#22C55E", "#15803D"
RED, ORANGE, YELLOW, PURPLE, TEAL, PINK = "#EF4444", "#FB923C", "#FACC15", "#A855F7", "#14B8A6", "#F472B6"
SHADOW = (0.05, 0.08, 0.15, 0.22)


def sticker(canvas, shape, colour, line=INK, width=6.0):
    """A flat shape with a bold outline, the icons' common look."""
    canvas.fill(shape.grow(width), line)
    canvas.fill(shape, colour)


def drop_shadow(canvas, shape, grow=6.0, dy=8.0, soft=8.0):
    canvas.fill(shape.grow(grow).moved(0, dy), SHADOW, soft=soft)


def screen_colour(y0, y1):
    return vertical_gradient("#8BE0FF", "#2F7CF0", y0, y1)


def glare(canvas, screen, x0, y0, x1, y1):
    """A diagonal light band across a screen."""
    band = polygon([(x0, y1), (x0 + (x1 - x0) * 0.35, y0), (x0 + (x1 - x0) * 0.55, y0), (x0 + (x1 - x0) * 0.2, y1)])
    canvas.fill(band & screen, (1, 1, 1, 0.18))


# --- plain UI shapes, white so the game can tint them ----------------------

def sprite_panel():
    c = Canvas(256, 256)
    c.fill(rounded_box(128, 128, 128, 128, 32), WHITE)
    return c


def sprite_button():
    c = Canvas(256, 96)
    c.fill(rounded_box(128, 48, 128, 48, 32), rgb("#C7CCD6"))
    c.fill(rounded_box(128, 44, 128, 44, 32), WHITE)
    return c


def sprite_circle():
    c = Canvas(128, 128)
    c.fill(circle(64, 64, 64), WHITE)
    return c


def sprite_white():
    c = Canvas(4, 4)
    c.fill(box(0, 0, 4, 4), WHITE)
    return c


def sprite_glow():
    c = Canvas(128, 128)

    def colour_at(x, y):
        t = math.hypot(x - 64, y - 64) / 64.0
        if t >= 1.0:
            return (1, 1, 1, 0.0)
        return (1, 1, 1, (1.0 - t * t) ** 2.5)
    c.paint(colour_at)
    return c


# --- stars, coin, lock ---------------------------------------------------------

def star_points(cx, cy, outer, inner, count=5):
    pts = []
    for i in range(count * 2):
        a = -math.pi / 2 + i * math.pi / count
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star_shape(size):
    s = size / 128.0
    return rounded_polygon(star_points(64 * s, 68 * s, 58 * s, 26 * s), 7 * s)


def sprite_star_full():
    c = Canvas(128, 128)
    star = star_shape(128).grow(-4)
    c.fill(star.grow(4), GOLD_EDGE)
    c.fill(star, vertical_gradient(GOLD_LIGHT, GOLD_DARK, 14, 118))
    c.fill(star.grow(-9).ring(2.5) & half_plane(0, 1, 70), (1, 1, 1, 0.35))
    c.fill(ellipse(47, 61, 8, 4.5).rotated(-0.55, 47, 61), (1, 1, 1, 0.7))
    return c


def sprite_star_empty():
    c = Canvas(128, 128)
    star = star_shape(128).grow(-4)
    c.fill(star, (0.1, 0.12, 0.18, 0.28))
    c.fill(star.ring(4), "#9AA4B2")
    return c


def dollar_mark(cx, cy, k, half_width):
    top = arc(cx, cy - k, k, math.pi / 2, math.radians(240), half_width)
    bottom = arc(cx, cy + k, k, -math.pi / 2, math.radians(240), half_width)
    bar = capsule(cx, cy - 2 * k - 5, cx, cy + 2 * k + 5, half_width * 0.7)
    return top | bottom | bar


def sprite_coin():
    c = Canvas(96, 96)
    c.fill(circle(48, 48, 46), GOLD_EDGE)
    c.fill(circle(48, 48, 42.5), vertical_gradient(GOLD, GOLD_DARK, 6, 90))
    c.fill(circle(48, 48, 34), vertical_gradient(GOLD_LIGHT, GOLD, 14, 82))
    c.fill(circle(48, 48, 34).ring(1.5), rgb(GOLD_EDGE, 0.5))
    c.fill(dollar_mark(48, 48, 9.5, 4.2), GOLD_EDGE)
    c.fill(arc(48, 48, 39, math.radians(200), math.radians(55), 2.2), (1, 1, 1, 0.7))
    return c


def sprite_lock():
    c = Canvas(96, 96)
    shackle = arc(48, 38, 19, math.pi, math.pi, 6) | capsule(29, 38, 29, 52, 6) | capsule(67, 38, 67, 52, 6)
    sticker(c, shackle, vertical_gradient(STEEL_LIGHT, STEEL, 14, 52), width=3.5)
    body = rounded_box(48, 64, 32, 25, 9)
    sticker(c, body, vertical_gradient(GOLD_LIGHT, GOLD_DARK, 39, 89), width=3.5)
    c.fill(box(20, 44, 76, 50, 3) & body, (1, 1, 1, 0.35))
    keyhole = circle(48, 60, 6.5) | polygon([(44.5, 62), (51.5, 62), (54, 77), (42, 77)]).grow(0.5)
    c.fill(keyhole, GOLD_EDGE)
    return c


# --- white glyphs (96x96) -------------------------------------------------

def glyph(shape, size=96):
    c = Canvas(size, size)
    c.fill(shape, WHITE)
    return c


def sprite_pause():
    return glyph(rounded_box(34, 48, 10, 30, 5) | rounded_box(62, 48, 10, 30, 5))


def sprite_play():
    return glyph(rounded_polygon([(30, 16), (80, 48), (30, 80)], 7))


def house():
    roof = rounded_polygon([(48, 10), (90, 48), (6, 48)], 5)
    walls = box(18, 38, 78, 86, 6)
    chimney = box(64, 16, 76, 40, 3)
    door = box(39, 60, 57, 92, 5)
    return (roof | walls | chimney) - door


def sprite_home():
    return glyph(house())


def restart_arrow(cx, cy, r, half_width, head):
    start, span = math.radians(-60), math.radians(300)
    stroke = arc(cx, cy, r, start, span, half_width)
    end = start + span
    ex, ey = cx + r * math.cos(end), cy + r * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)
    nx, ny = -ty, tx
    tip = (ex + tx * head * 1.1, ey + ty * head * 1.1)
    left = (ex + nx * head - tx * head * 0.3, ey + ny * head - ty * head * 0.3)
    right = (ex - nx * head - tx * head * 0.3, ey - ny * head - ty * head * 0.3)
    return stroke | rounded_polygon([tip, left, right], 2.5)


def sprite_restart():
    return glyph(restart_arrow(48, 51, 28, 6.5, 17))


def line_arrow():
    return capsule(18, 48, 76, 48, 7) | capsule(78, 48, 54, 24, 7) | capsule(78, 48, 54, 72, 7)


def sprite_next():
    return glyph(line_arrow())


def sprite_back():
    return glyph(line_arrow().mirrored(48))


def gear(cx, cy, body, tooth_reach, tooth_half, teeth, hole):
    tooth = rounded_box(cx + body + tooth_reach / 2, cy, tooth_reach / 2 + 4, tooth_half, 3)
    return (circle(cx, cy, body) | polar_repeat(tooth, teeth, cx, cy)) - circle(cx, cy, hole)


def sprite_settings():
    return glyph(gear(48, 48, 30, 11, 8, 8, 12))


def speaker():
    return rounded_polygon([(12, 34), (30, 34), (50, 16), (50, 80), (30, 62), (12, 62)], 4)


def sprite_sound_on():
    waves = arc(50, 48, 17, math.radians(-50), math.radians(100), 4.5) | \
        arc(50, 48, 31, math.radians(-52), math.radians(104), 4.5)
    return glyph(speaker() | waves)


def sprite_sound_off():
    cross = capsule(62, 36, 84, 60, 5) | capsule(84, 36, 62, 60, 5)
    return glyph(speaker() | cross)


def slash():
    return capsule(16, 16, 80, 80, 5)


def with_slash(shape):
    return (shape - capsule(16, 16, 80, 80, 11)) | slash()


def music_note():
    heads = ellipse(28, 72, 13, 10).rotated(-0.35, 28, 72) | ellipse(68, 64, 13, 10).rotated(-0.35, 68, 64)
    stems = capsule(38.5, 68, 38.5, 24, 4) | capsule(78.5, 60, 78.5, 16, 4)
    beam = rounded_polygon([(34.5, 18), (82.5, 8), (82.5, 24), (34.5, 34)], 2)
    return heads | stems | beam


def sprite_music_on():
    return glyph(music_note())


def sprite_music_off():
    return glyph(with_slash(music_note()))


def vibrating_phone():
    phone = rounded_box(48, 48, 16, 30, 6).ring(4)
    button = capsule(44, 70, 52, 70, 2.5)
    left = polyline([(22, 26), (13, 37), (22, 48), (13, 59), (22, 70)], 3.5)
    return phone | button | left | left.mirrored(48)


def sprite_vibration_on():
    return glyph(vibrating_phone())


def sprite_vibration_off():
    return glyph(with_slash(vibrating_phone()))


def sprite_info():
    ring = circle(48, 48, 40).ring(4.5)
    return glyph(ring | circle(48, 29, 6.5) | capsule(48, 45, 48, 70, 6))


def sprite_hand():
    palm = rounded_box(64, 92, 30, 32, 15)
    fingers = union(capsule(42, 74, 39, 30, 7), capsule(57, 70, 56, 18, 7),
                    capsule(72, 70, 73, 22, 7), capsule(87, 76, 89, 36, 7))
    thumb = capsule(44, 98, 17, 70, 8)
    return glyph(palm | fingers | thumb, 128)


def arrow_points(angle):
    right = [(12, 50), (66, 50), (66, 22), (116, 64), (66, 106), (66, 78), (12, 78)]
    return [rotate_point(x, y, angle, 64, 64) for x, y in right]


def swipe_arrow(angle):
    return lambda: glyph(rounded_polygon(arrow_points(angle), 5), 128)


# --- device and level icons (256x256, colour) ------------------------------

def sprite_icon_pc():
    c = Canvas(256, 256)
    bezel = rounded_box(158, 104, 84, 60, 14)
    stand = box(144, 160, 172, 200) | rounded_box(158, 204, 46, 9, 9)
    tower = rounded_box(52, 150, 36, 80, 12)
    drop_shadow(c, bezel | stand | tower)
    sticker(c, stand, vertical_gradient(STEEL, STEEL_DARK, 160, 214))
    sticker(c, bezel, SLATE_DARK)
    screen = rounded_box(158, 100, 72, 48, 6)
    c.fill(screen, screen_colour(52, 148))
    glare(c, screen, 86, 52, 230, 148)
    c.fill(rounded_box(158, 100, 30, 6, 6), (1, 1, 1, 0.85))
    c.fill(rounded_box(146, 100, 18, 6, 6), rgb(GREEN_LIGHT))
    c.fill(circle(158, 157, 3), "#94A3B8")
    sticker(c, tower, vertical_gradient(STEEL_LIGHT, STEEL, 70, 230))
    for y in (96, 120):
        c.fill(rounded_box(52, y, 24, 6, 3), STEEL_DARK)
        c.fill(rounded_box(64, y, 6, 2, 2), rgb(GREEN))
    c.fill(circle(52, 196, 11), SLATE_DARK)
    power = arc(52, 196, 5.5, math.radians(-50), math.radians(280), 1.8) | capsule(52, 188, 52, 195, 1.8)
    c.fill(power, rgb(BLUE_LIGHT))
    for y in range(146, 176, 8):
        c.fill(capsule(34, y, 70, y, 2), rgb(STEEL_DARK, 0.55))
    return c


def sprite_icon_laptop():
    c = Canvas(256, 256)
    lid = rounded_box(128, 100, 88, 64, 14)
    base = rounded_polygon([(30, 170), (226, 170), (248, 206), (8, 206)], 8)
    drop_shadow(c, lid | base)
    sticker(c, lid, SLATE_DARK)
    screen = rounded_box(128, 98, 76, 52, 6)
    c.fill(screen, screen_colour(46, 150))
    glare(c, screen, 52, 46, 204, 150)
    for i, colour in enumerate((YELLOW, GREEN, PINK)):
        c.fill(rounded_box(88 + i * 40, 96, 14, 14, 5), colour)
    c.fill(circle(128, 42, 2.5), "#94A3B8")
    sticker(c, base, vertical_gradient(STEEL_LIGHT, STEEL, 170, 206))
    for row, y in enumerate((178, 186)):
        for i in range(11):
            x = 52 + i * 15 + row * 4
            c.fill(rounded_box(x, y, 5.5, 2.5, 1.5), rgb(STEEL_DARK, 0.8))
    c.fill(rounded_box(128, 197, 24, 4, 3), rgb(STEEL_DARK, 0.9))
    return c


def sprite_icon_phone():
    c = Canvas(256, 256)
    body = rounded_box(128, 128, 64, 112, 24)
    drop_shadow(c, body)
    sticker(c, body, SLATE_DARK)
    screen = rounded_box(128, 130, 54, 96, 14)
    c.fill(screen, screen_colour(34, 226))
    glare(c, screen, 74, 34, 182, 226)
    c.fill(rounded_box(128, 46, 16, 5, 5), SLATE_DARK)
    colours = [RED, YELLOW, GREEN, TEAL, PURPLE, ORANGE, PINK, WHITE, BLUE_DARK]
    for i, colour in enumerate(colours):
        x, y = 98 + (i % 3) * 30, 78 + (i // 3) * 32
        c.fill(rounded_box(x, y, 11, 11, 4), colour)
    c.fill(rounded_box(128, 212, 26, 3.5, 3.5), (1, 1, 1, 0.85))
    return c


def sprite_icon_ram():
    c = Canvas(256, 256)
    board = box(18, 80, 238, 170, 6) - circle(18, 128, 9) - circle(238, 128, 9) - box(114, 150, 140, 180, 3)
    drop_shadow(c, board)
    sticker(c, board, vertical_gradient("#34D27B", GREEN_DARK, 80, 170))
    for i in range(4):
        x = 48 + i * 53
        chip = rounded_box(x, 113, 20, 20, 3)
        c.fill(chip, "#1F2937")
        c.fill(rounded_box(x, 104, 14, 4, 2), rgb("#475569"))
    pins = [box(x - 2.5, 150, x + 2.5, 170, 1.2) for x in range(30, 230, 9) if not 108 < x < 146]
    c.fill(union(*pins) & board, vertical_gradient(GOLD_LIGHT, GOLD_DARK, 150, 170))
    c.fill(capsule(30, 88, 60, 88, 2.5), (1, 1, 1, 0.35))
    return c


def sprite_icon_cpu():
    c = Canvas(256, 256)
    pins = []
    for k in range(6):
        p = 78 + k * 20
        pins += [capsule(p, 30, p, 50, 5), capsule(p, 206, p, 226, 5),
                 capsule(30, p, 50, p, 5), capsule(206, p, 226, p, 5)]
    pin_shape = union(*pins)
    package = rounded_box(128, 128, 84, 84, 16)
    drop_shadow(c, package | pin_shape)
    sticker(c, pin_shape, vertical_gradient(GOLD_LIGHT, GOLD_DARK, 30, 226), width=4)
    sticker(c, package, vertical_gradient("#2BB673", GREEN_DARK, 44, 212))
    spreader = rounded_box(128, 128, 58, 58, 10)
    sticker(c, spreader, vertical_gradient("#F1F5F9", STEEL, 70, 186), width=4)
    c.fill(polygon([(80, 80), (96, 80), (80, 96)]).grow(1), GOLD_DARK)
    c.fill(rounded_box(128, 122, 34, 7, 4), rgb(STEEL_DARK, 0.75))
    c.fill(rounded_box(120, 144, 26, 5, 3), rgb(STEEL_DARK, 0.5))
    return c


def sprite_icon_fan():
    c = Canvas(256, 256)
    frame = rounded_box(128, 128, 104, 104, 28)
    drop_shadow(c, frame)
    sticker(c, frame, vertical_gradient("#5B6B82", SLATE_DARK, 24, 232))
    c.fill(circle(128, 128, 88), "#1E293B")
    for x in (48, 208):
        for y in (48, 208):
            c.fill(circle(x, y, 10), "#1E293B")
            c.fill(circle(x, y, 5), STEEL)
    blade = ellipse(176, 128, 40, 20).rotated(0.45, 176, 128)
    blades = polar_repeat(blade, 7, 128, 128)
    c.fill(blades.grow(4), INK)
    c.fill(blades, radial_gradient("#D6ECFF", "#5AA9F5", 128, 128, 90))
    hub = circle(128, 128, 28)
    sticker(c, hub, vertical_gradient(STEEL_LIGHT, STEEL, 100, 156), width=4)
    c.fill(circle(128, 128, 10), STEEL_DARK)
    c.fill(arc(128, 128, 20, math.radians(200), math.radians(60), 2.5), (1, 1, 1, 0.8))
    return c


def sprite_icon_usb():
    c = Canvas(256, 256)
    tilt = math.radians(30)
    plug = rounded_box(128, 66, 34, 30, 4).rotated(tilt, 128, 128)
    body = (rounded_box(128, 152, 46, 72, 18) - circle(128, 200, 9)).rotated(tilt, 128, 128)
    drop_shadow(c, plug | body)
    sticker(c, plug, vertical_gradient(STEEL_LIGHT, STEEL, 30, 110))
    for x in (114, 142):
        c.fill(box(x - 7, 54, x + 7, 66, 2).rotated(tilt, 128, 128), SLATE_DARK)
    sticker(c, body, vertical_gradient("#5AA9FF", BLUE_DARK, 80, 230))
    label = rounded_box(128, 138, 30, 30, 8).rotated(tilt, 128, 128)
    c.fill(label, (1, 1, 1, 0.92))
    trident = union(capsule(128, 154, 128, 120, 3), capsule(128, 140, 116, 130, 3),
                    capsule(128, 146, 140, 136, 3), circle(128, 156, 5),
                    polygon([(122, 122), (134, 122), (128, 112)]),
                    circle(116, 128, 4), box(136, 130, 144, 138)).rotated(tilt, 128, 128)
    c.fill(trident, BLUE_DARK)
    c.fill(circle(128, 186, 4).rotated(tilt, 128, 128), rgb(GREEN_LIGHT))
    return c


def screw_shaft_points(left, right, top, tip_y, pitch, depth):
    """Outline of a threaded shank: teeth down both sides (the right side
    offset by half a pitch, as a helix shows) meeting in a point."""
    points = [(left, top)]
    y = top + pitch
    while y + pitch < tip_y - 40:
        points += [(left - depth, y + pitch * 0.5), (left, y + pitch)]
        y += pitch
    centre = (left + right) / 2
    points.append((centre, tip_y))
    side = [(right, top + pitch * 0.5)]
    y = top + pitch * 0.5
    while y + pitch < tip_y - 40:
        side += [(right + depth, y + pitch * 0.5), (right, y + pitch)]
        y += pitch
    return points + list(reversed(side)) + [(right, top)]


def sprite_icon_screw():
    c = Canvas(256, 256)
    tilt = math.radians(-35)
    around = (128, 128)
    head = (rounded_box(128, 54, 58, 22, 16) - box(119, 26, 137, 48, 3)).rotated(tilt, *around)
    shaft = polygon(screw_shaft_points(110, 146, 70, 234, 16, 9)).rotated(tilt, *around)
    drop_shadow(c, head | shaft)
    sticker(c, shaft, vertical_gradient(STEEL_LIGHT, STEEL_DARK, 70, 234), width=5)
    for y in range(86, 186, 16):
        groove = capsule(110, y + 8, 146, y, 2.2).rotated(tilt, *around)
        c.fill(groove, rgb(STEEL_DARK))
    c.fill(capsule(120, 80, 120, 170, 3).rotated(tilt, *around), (1, 1, 1, 0.45))
    sticker(c, head, vertical_gradient("#F1F5F9", STEEL, 20, 100))
    c.fill(capsule(92, 42, 110, 42, 3).rotated(tilt, *around), (1, 1, 1, 0.8))
    return c


def sprite_icon_dust():
    c = Canvas(256, 256)
    body = capsule(74, 104, 140, 104, 44)
    nozzle = rounded_polygon([(160, 80), (222, 92), (222, 116), (160, 128)], 5)
    handle = rounded_polygon([(62, 126), (116, 126), (104, 222), (58, 222)], 10)
    drop_shadow(c, body | nozzle | handle)
    sticker(c, handle, SLATE_DARK)
    c.fill(rounded_box(118, 150, 10, 14, 6), INK)
    sticker(c, nozzle, vertical_gradient(STEEL_LIGHT, STEEL_DARK, 80, 128))
    sticker(c, body, vertical_gradient("#FFB86B", "#F97316", 60, 148))
    for x in (62, 80, 98):
        c.fill(capsule(x, 88, x, 120, 4), rgb("#C2410C"))
    c.fill(arc(100, 104, 34, math.radians(200), math.radians(60), 4), (1, 1, 1, 0.55))
    for y, dy in ((84, -10), (104, 0), (124, 10)):
        c.fill(capsule(230, y + dy * 0.3, 248, y + dy, 4), rgb("#7DD3FC"))
    puffs = [(206, 164, 14), (228, 152, 10), (226, 180, 11), (244, 168, 8)]
    c.fill(union(*[circle(x, y, r + 3) for x, y, r in puffs]), rgb(STEEL_DARK))
    c.fill(union(*[circle(x, y, r) for x, y, r in puffs]), "#CBD5E1")
    for x, y, r in ((238, 136, 3), (190, 146, 2.5), (196, 190, 3)):
        c.fill(circle(x, y, r), rgb(STEEL_DARK))
    return c


def shield_points(cx, top, half_width, bottom, steps=14):
    """A heraldic shield: flat top, straight sides, curving to a point."""
    shoulder = top + (bottom - top) * 0.42
    right = [(cx + half_width, top), (cx + half_width, shoulder)]
    for i in range(1, steps + 1):
        t = i / steps
        # quadratic bezier from the shoulder to the bottom point
        x0, y0 = cx + half_width, shoulder
        x1, y1 = cx + half_width, shoulder + (bottom - shoulder) * 0.55
        x2, y2 = cx, bottom
        x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * x1 + t * t * x2
        y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * y1 + t * t * y2
        right.append((x, y))
    left = [(2 * cx - x, y) for x, y in reversed(right[:-1])]
    return right + left


def shield(cx, top, half_width, bottom, rounding):
    return rounded_polygon(shield_points(cx, top, half_width, bottom), rounding)


def bug(cx, cy, scale):
    s = scale
    legs = union(*[capsule(cx + side * 14 * s, cy + dy * s, cx + side * 34 * s, cy + (dy + tilt) * s, 4 * s)
                   for side in (-1, 1) for dy, tilt in ((-14, -10), (2, 0), (18, 10))])
    feelers = capsule(cx - 6 * s, cy - 36 * s, cx - 16 * s, cy - 50 * s, 3.5 * s) | \
        capsule(cx + 6 * s, cy - 36 * s, cx + 16 * s, cy - 50 * s, 3.5 * s)
    head = circle(cx, cy - 30 * s, 13 * s)
    body = ellipse(cx, cy + 4 * s, 24 * s, 30 * s)
    return legs | feelers, head, body


def sprite_icon_virus():
    c = Canvas(256, 256)
    guard = shield(128, 22, 96, 238, 18)
    drop_shadow(c, guard)
    sticker(c, guard, vertical_gradient("#5EE08F", GREEN_DARK, 22, 238), width=7)
    c.fill(shield(128, 38, 80, 218, 12).ring(3), (1, 1, 1, 0.4))
    limbs, head, body = bug(128, 128, 1.3)
    c.fill(limbs, INK)
    c.fill(head.grow(4), INK)
    c.fill(head, SLATE_DARK)
    sticker(c, body, vertical_gradient("#FF7A7A", "#DC2626", 90, 170), width=4)
    c.fill(capsule(128, 98, 128, 166, 2.5), INK)
    for x, y in ((114, 120), (142, 120), (116, 146), (140, 146)):
        c.fill(circle(x, y, 5), rgb(INK, 0.85))
    c.fill(ellipse(114, 104, 6, 3.5).rotated(-0.6, 114, 104), (1, 1, 1, 0.7))
    return c


def sprite_icon_install():
    c = Canvas(256, 256)
    tray = polyline([(34, 146), (34, 214), (222, 214), (222, 146)], 14)
    arrow = box(104, 24, 152, 128, 8) | rounded_polygon([(64, 112), (192, 112), (128, 182)], 8)
    drop_shadow(c, tray | arrow)
    sticker(c, tray, vertical_gradient(BLUE_LIGHT, BLUE_DARK, 130, 230))
    sticker(c, arrow, vertical_gradient(GREEN_LIGHT, GREEN_DARK, 24, 182))
    c.fill(capsule(116, 40, 116, 100, 3.5), (1, 1, 1, 0.5))
    return c


def sprite_icon_boot():
    c = Canvas(256, 256)
    button = circle(128, 128, 104)
    drop_shadow(c, button)
    sticker(c, button, vertical_gradient("#5AA9FF", BLUE_DARK, 24, 232), width=7)
    c.fill(circle(128, 128, 90).ring(3), (1, 1, 1, 0.3))
    power = arc(128, 134, 52, math.radians(-55), math.radians(290), 12) | capsule(128, 64, 128, 128, 12)
    c.fill(power.grow(3).moved(0, 4), rgb(BLUE_DARK, 0.6), soft=2)
    c.fill(power, WHITE)
    return c


def sprite_icon_files():
    c = Canvas(256, 256)
    back = box(22, 52, 234, 216, 14) | box(22, 40, 116, 80, 12)
    front = rounded_polygon([(22, 98), (234, 98), (234, 216), (22, 216)], 14)
    drop_shadow(c, back)
    sticker(c, back, "#F59E0B")
    paper = rounded_box(128, 100, 82, 44, 6).rotated(-0.05, 128, 100)
    sticker(c, paper, WHITE, width=4)
    for y in (80, 96):
        c.fill(capsule(76, y, 170, y - 6, 3).rotated(-0.05, 128, 100), rgb(STEEL, 0.9))
    c.fill(front.grow(6), INK)
    c.fill(front, vertical_gradient("#FFE27A", "#FBBF24", 98, 216))
    c.fill(capsule(40, 116, 110, 116, 3.5), (1, 1, 1, 0.6))
    return c


def sprite_icon_apps():
    c = Canvas(256, 256)
    colours = [RED, ORANGE, YELLOW, GREEN, TEAL, BLUE, PURPLE, PINK, "#64748B"]
    tiles = [rounded_box(50 + (i % 3) * 78, 50 + (i // 3) * 78, 30, 30, 10) for i in range(9)]
    drop_shadow(c, union(*tiles), grow=4, dy=6, soft=6)
    for tile, colour in zip(tiles, colours):
        sticker(c, tile, colour, width=5)
        c.fill(tile.grow(-5) & half_plane(0, 1, tile.bbox[1] + 26), (1, 1, 1, 0.25))
    return c


def sprite_icon_temperature():
    c = Canvas(256, 256)
    tube = capsule(128, 44, 128, 168, 28)
    bulb = circle(128, 190, 44)
    glass = tube | bulb
    drop_shadow(c, glass)
    sticker(c, glass, "#F8FAFC", width=7)
    c.fill(circle(128, 190, 31) | capsule(128, 92, 128, 190, 13), vertical_gradient("#FF8A8A", "#DC2626", 92, 220))
    c.fill(capsule(116, 56, 116, 150, 4), rgb(STEEL, 0.5))
    for i, y in enumerate((60, 84, 108, 132)):
        length = 24 if i % 2 == 0 else 16
        c.fill(capsule(172, y, 172 + length, y, 4.5), INK)
    c.fill(ellipse(112, 176, 8, 5).rotated(-0.7, 112, 176), (1, 1, 1, 0.7))
    return c


def sprite_icon_hdd():
    c = Canvas(256, 256)
    case = rounded_box(128, 128, 88, 110, 18)
    drop_shadow(c, case)
    sticker(c, case, vertical_gradient(STEEL_LIGHT, STEEL, 18, 238))
    for x in (56, 200):
        for y in (34, 222):
            c.fill(circle(x, y, 6), STEEL_DARK)
    platter = circle(128, 110, 70)
    sticker(c, platter, radial_gradient("#F1F5F9", "#8A99AD", 110, 90, 110), width=4)
    for r in (58, 44):
        c.fill(circle(128, 110, r).ring(1.2), rgb(STEEL_DARK, 0.45))
    c.fill(arc(128, 110, 52, math.radians(200), math.radians(55), 4), (1, 1, 1, 0.7))
    c.fill(circle(128, 110, 14), STEEL_DARK)
    c.fill(circle(128, 110, 6), STEEL_LIGHT)
    arm = capsule(188, 200, 146, 134, 8)
    sticker(c, arm, SLATE_DARK, width=3)
    sticker(c, circle(188, 200, 16), SLATE, width=3)
    c.fill(circle(188, 200, 5), STEEL)
    return c


# --- logo badge ----------------------------------------------------------

def wrench_local(length):
    """A wrench along the x axis around the origin: open jaw at +x, ring at -x."""
    half = length / 2
    handle = capsule(-half + 30, 0, half - 30, 0, 15)
    jaw_head = circle(half - 16, 0, 36) - rounded_box(half + 10, 0, 30, 14, 4)
    ring_head = circle(-half + 24, 0, 30)
    return (handle | jaw_head | ring_head) - circle(-half + 24, 0, 14)


def screwdriver_local(length):
    """A screwdriver along the x axis: handle at -x, flat tip at +x."""
    half = length / 2
    grip = rounded_box(-half + 60, 0, 60, 24, 16)
    collar = rounded_box(-half + 126, 0, 10, 15, 4)
    shaft = box(-half + 134, -8, half - 22, 8)
    tip = polygon([(half - 23, -8), (half - 2, -4.5), (half - 2, 4.5), (half - 23, 8)])
    return grip, collar | shaft | tip


def placed(shape, angle, cx, cy):
    return shape.moved(cx, cy).rotated(angle, cx, cy)


def sprite_logo():
    c = Canvas(512, 256)
    cx, cy = 256, 128
    guard = shield(cx, 18, 96, 240, 22)
    drop_shadow(c, guard)
    sticker(c, guard, vertical_gradient("#6CB6FF", BLUE_DARK, 18, 240), width=8)
    c.fill(shield(cx, 34, 80, 220, 16).ring(3), (1, 1, 1, 0.35))
    c.fill(guard.grow(-12) & half_plane(1, 0, cx), (1, 1, 1, 0.1))
    angle = math.radians(-30)
    grip, metal = screwdriver_local(340)
    grip, metal = placed(grip, math.pi + angle * -1, cx, cy), placed(metal, math.pi + angle * -1, cx, cy)
    wrench = placed(wrench_local(350), angle, cx, cy)
    for shape in (grip | metal, wrench):
        c.fill(shape.grow(8).moved(0, 8), SHADOW, soft=8)
    sticker(c, metal, vertical_gradient("#F1F5F9", STEEL_DARK, 40, 220), width=6)
    sticker(c, grip, vertical_gradient("#FFB86B", "#EA580C", 120, 230), width=6)
    for k in (-1, 0, 1):
        groove = capsule(-170 + 30, k * 11, -170 + 96, k * 11, 3)
        c.fill(placed(groove, math.pi - angle, cx, cy), rgb("#C2410C"))
    sticker(c, wrench, vertical_gradient("#F8FAFC", STEEL, 30, 230), width=7)
    c.fill(placed(capsule(-120, -6, 110, -6, 3), angle, cx, cy), (1, 1, 1, 0.8))
    return c


SPRITES = {
    "panel": sprite_panel, "button": sprite_button, "circle": sprite_circle, "white": sprite_white,
    "glow": sprite_glow, "star_full": sprite_star_full, "star_empty": sprite_star_empty,
    "coin": sprite_coin, "lock": sprite_lock, "hand": sprite_hand,
    "pause": sprite_pause, "play": sprite_play, "home": sprite_home, "restart": sprite_restart,
    "next": sprite_next, "back": sprite_back, "settings": sprite_settings,
    "sound_on": sprite_sound_on, "sound_off": sprite_sound_off,
    "music_on": sprite_music_on, "music_off": sprite_music_off,
    "vibration_on": sprite_vibration_on, "vibration_off": sprite_vibration_off, "info": sprite_info,
    "arrow_up": swipe_arrow(-math.pi / 2), "arrow_down": swipe_arrow(math.pi / 2),
    "arrow_left": swipe_arrow(math.pi), "arrow_right": swipe_arrow(0.0),
    "icon_pc": sprite_icon_pc, "icon_laptop": sprite_icon_laptop, "icon_phone": sprite_icon_phone,
    "icon_ram": sprite_icon_ram, "icon_cpu": sprite_icon_cpu, "icon_fan": sprite_icon_fan,
    "icon_usb": sprite_icon_usb, "icon_screw": sprite_icon_screw, "icon_dust": sprite_icon_dust,
    "icon_virus": sprite_icon_virus, "icon_install": sprite_icon_install, "icon_boot": sprite_icon_boot,
    "icon_files": sprite_icon_files, "icon_apps": sprite_icon_apps,
    "icon_temperature": sprite_icon_temperature, "icon_hdd": sprite_icon_hdd,
    "logo": sprite_logo,
}


CREDITS = """# Credits

All sounds in content/sounds and all images in content/sprites are original
work, first generated by tools/make_assets.py (synthesised audio and
procedurally drawn shapes; no third-party samples, images or other material
are used); the committed files are the source. The font is DejaVu Sans,
taken from the Debian package fonts-dejavu-core and distributed under its own
licence, the Bitstream Vera / DejaVu fonts licence.
"""


def write_asset(job):
    kind, name, out_dir = job
    if kind == "sound":
        make, rate = SOUNDS[name]
        write_wav(os.path.join(out_dir, "sounds", name + ".wav"), make(), rate)
    else:
        write_png(os.path.join(out_dir, "sprites", name + ".png"), SPRITES[name]())
    return f"{kind} {name}"


def plan_jobs(out_dir, wanted):
    jobs = [("sound", n, out_dir) for n in SOUNDS] + [("sprite", n, out_dir) for n in SPRITES]
    if wanted is None:
        return jobs
    unknown = sorted(wanted - set(SOUNDS) - set(SPRITES))
    if unknown:
        raise SystemExit(f"make_assets: unknown asset name(s): {', '.join(unknown)}")
    return [job for job in jobs if job[1] in wanted]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"),
                        help="content folder to write into (default: the repository's content/)")
    parser.add_argument("--only", nargs="*", help="asset names to write (default: all, plus CREDITS.md)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="worker processes")
    args = parser.parse_args(argv)
    out_dir = os.path.normpath(args.out)
    for folder in ("sounds", "sprites"):
        os.makedirs(os.path.join(out_dir, folder), exist_ok=True)
    jobs = plan_jobs(out_dir, set(args.only) if args.only else None)
    # Heaviest first so the pool finishes evenly; the output bytes do not
    # depend on order because every asset seeds its own generator.
    jobs.sort(key=lambda job: (job[1] not in ("music_menu", "music_game", "logo"), job[0], job[1]))
    if args.jobs > 1:
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            for line in pool.map(write_asset, jobs):
                print(line)
    else:
        for job in jobs:
            print(write_asset(job))
    if not args.only:
        with open(os.path.join(out_dir, "CREDITS.md"), "w", encoding="utf-8", newline="\n") as f:
            f.write(CREDITS)
        print("credits CREDITS.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
