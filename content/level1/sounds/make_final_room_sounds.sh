#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the clips of the brick board, the loose brick, its notes and the UV
# light with sox; the results are committed next to this script. Run it again
# after changing a line here:
#   content/level1/sounds/make_final_room_sounds.sh
# 22050 Hz mono 16-bit, as the other level sounds; -R keeps the noise the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 22050 -c 1 -b 16)

# A brick slides one cell: a short scrape of filtered noise, 0.18 s.
sox -R -n "${fmt[@]}" brick_slide.wav synth 0.18 brownnoise bandpass 700 400 fade q 0.01 0.18 0.08 gain -6

# A brick that cannot move: two dull knocks 0.09 s apart.
sox -R -n "${fmt[@]}" a.wav synth 0.07 brownnoise lowpass 300 fade q 0.002 0.07 0.05 gain -2
sox -n "${fmt[@]}" gap.wav trim 0 0.02
sox a.wav gap.wav a.wav brick_blocked.wav
rm -f a.wav gap.wav

# The board gives: a stone thud, then three rising notes (C5, E5, G5).
sox -R -n "${fmt[@]}" a.wav synth 0.15 brownnoise lowpass 350 fade q 0.002 0.15 0.12 gain -4
sox -n "${fmt[@]}" b.wav synth 0.14 sine 523.3 fade q 0.01 0.14 0.06 gain -9
sox -n "${fmt[@]}" c.wav synth 0.14 sine 659.3 fade q 0.01 0.14 0.06 gain -9
sox -n "${fmt[@]}" d.wav synth 0.36 sine 784.0 fade q 0.01 0.36 0.26 gain -9
sox a.wav b.wav c.wav d.wav slider_solved.wav
rm -f a.wav b.wav c.wav d.wav

# Paper unfolded: a crisp rustle of high noise, 0.35 s.
sox -R -n "${fmt[@]}" note_paper.wav synth 0.35 whitenoise gain -14 highpass 2500 tremolo 18 70 fade q 0.02 0.35 0.15

# The UV lamp: a low hum that rises on (0.3 s), a soft click off (0.08 s).
sox -n "${fmt[@]}" uv_on.wav synth 0.3 sine 110-220 sine 220-440 remix 1-2 fade q 0.02 0.3 0.1 gain -10
sox -R -n "${fmt[@]}" uv_off.wav synth 0.08 pinknoise bandpass 1800 500 fade q 0.002 0.08 0.06 gain -10

# The loose brick: a grinding pull (0.3 s); on the last step it drops on the floor.
sox -R -n "${fmt[@]}" brick_pull.wav synth 0.3 brownnoise bandpass 500 300 tremolo 25 60 fade q 0.02 0.3 0.1 gain -5
sox -R -n "${fmt[@]}" a.wav synth 0.2 brownnoise bandpass 500 300 fade q 0.02 0.2 0.05 gain -6
sox -R -n "${fmt[@]}" b.wav synth 0.25 brownnoise lowpass 250 fade q 0.002 0.25 0.2 gain -1
sox a.wav b.wav brick_drop.wav
rm -f a.wav b.wav
