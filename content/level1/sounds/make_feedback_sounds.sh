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

# The cell sink: the tap's handle squeaks (a short rising whistle over a knock), 0.25 s.
sox -R -n "${fmt[@]}" a.wav synth 0.25 sine 900-1500 fade q 0.01 0.25 0.15 gain -16
sox -R -n "${fmt[@]}" b.wav synth 0.25 brownnoise lowpass 300 fade q 0.002 0.08 0.06 gain -6
sox -m a.wav b.wav tap_knob.wav
rm -f a.wav b.wav
# A drop landing in the basin: a falling "plink", 0.15 s.
sox -n "${fmt[@]}" drip.wav synth 0.15 sine 1800-700 fade q 0.002 0.15 0.12 gain -10
# The water wall: a front running through a pipe (a hiss the flow voice pitches from 0.3 to 1.1 as it
# fills), and the source's steady rush; both loop, 1 s and 2 s.
sox -R -n "${fmt[@]}" water_flow.wav synth 1.0 pinknoise bandpass 1200 900 tremolo 6 30 gain -14
sox -R -n "${fmt[@]}" water_source.wav synth 2.0 brownnoise lowpass 700 tremolo 0.7 20 gain -10
# A goal light of the water wall comes on: one soft blip, 0.12 s.
sox -n "${fmt[@]}" water_light.wav synth 0.12 sine 1320 fade q 0.005 0.12 0.08 gain -12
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
