#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the level's feedback clips with sox; the results are committed next
# to this script. Run it again after changing a line here:
#   content/level1/sounds/make_feedback_sounds.sh
# 22050 Hz mono 16-bit, as the other cell sounds; -R keeps the noise the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 22050 -c 1 -b 16)

# The radio's pair is right: two rising notes (a fifth, E5 then B5), soft attack, 0.6 s.
sox -n "${fmt[@]}" a.wav synth 0.22 sine 659.3 fade q 0.01 0.22 0.12 gain -8
sox -n "${fmt[@]}" b.wav synth 0.38 sine 987.8 fade q 0.01 0.38 0.3 gain -8
sox a.wav b.wav radio_solved.wav
rm -f a.wav b.wav

# The door's lock gives: a low thud and a metallic clack 0.12 s later.
sox -R -n "${fmt[@]}" a.wav synth 0.12 brownnoise lowpass 400 fade q 0.002 0.12 0.1 gain -4
sox -R -n "${fmt[@]}" b.wav synth 0.18 pinknoise bandpass 2400 600 fade q 0.001 0.18 0.16 gain -6
sox a.wav b.wav door_unlocked.wav
rm -f a.wav b.wav

# The computer's game. A refused key: a short low square blip, 0.12 s.
sox -n "${fmt[@]}" cat_mouse_error.wav synth 0.12 square 196 fade q 0.005 0.12 0.05 gain -14
# Every level cleared: a rising square arpeggio (C5 E5 G5) and a held C6, 1.1 s.
sox -n "${fmt[@]}" a.wav synth 0.14 square 523.3 fade q 0.005 0.14 0.03 gain -14
sox -n "${fmt[@]}" b.wav synth 0.14 square 659.3 fade q 0.005 0.14 0.03 gain -14
sox -n "${fmt[@]}" c.wav synth 0.14 square 784.0 fade q 0.005 0.14 0.03 gain -14
sox -n "${fmt[@]}" d.wav synth 0.68 square 1046.5 fade q 0.005 0.68 0.4 gain -14
sox a.wav b.wav c.wav d.wav cat_mouse_victory.wav
rm -f a.wav b.wav c.wav d.wav
# The bonus level cleared: the arpeggio falling and rising again, with a sine under it, 1.0 s.
sox -n "${fmt[@]}" a.wav synth 0.12 square 784.0 fade q 0.005 0.12 0.03 gain -14
sox -n "${fmt[@]}" b.wav synth 0.12 square 659.3 fade q 0.005 0.12 0.03 gain -14
sox -n "${fmt[@]}" c.wav synth 0.12 square 784.0 fade q 0.005 0.12 0.03 gain -14
sox -n "${fmt[@]}" d.wav synth 0.64 sine 1568.0 fade q 0.005 0.64 0.4 gain -10
sox a.wav b.wav c.wav d.wav cat_mouse_bonus.wav
rm -f a.wav b.wav c.wav d.wav
