#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the magnet maze's clips with sox; the results are committed next to
# this script. Run it again after changing a line here:
#   content/level1/sounds/make_maze_sounds.sh
# 22050 Hz mono 16-bit, as the other level sounds; -R keeps the noise the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 22050 -c 1 -b 16)

# Rolling loops, 1 s each, seamless (no fade): a low rumble on metal, a hollow
# whirr in a pipe. The ball's speed sets their pitch and volume.
sox -R -n "${fmt[@]}" maze_roll_metal.wav synth 1.0 brownnoise bandpass 320 200 tremolo 9 40 gain -6
sox -R -n "${fmt[@]}" maze_roll_pipe.wav synth 1.0 pinknoise bandpass 700 120 tremolo 6 30 gain -8

# Landings: a clank on metal (ring at 420 Hz over a noise tick), a bonk on a pipe.
sox -R -n "${fmt[@]}" a.wav synth 0.05 whitenoise bandpass 1800 600 fade q 0.001 0.05 0.04 gain -8
sox -n "${fmt[@]}" b.wav synth 0.35 sine 420 sine 1130 fade q 0.002 0.35 0.33 gain -10
sox -m a.wav b.wav maze_land_metal.wav
sox -n "${fmt[@]}" maze_land_pipe.wav synth 0.3 sine 210 sine 318 fade q 0.002 0.3 0.28 gain -8
rm -f a.wav b.wav

# Knocks against the side walls: shorter and higher than the landings.
sox -n "${fmt[@]}" maze_hit_metal.wav synth 0.15 sine 760 sine 1620 fade q 0.001 0.15 0.14 gain -12
sox -n "${fmt[@]}" maze_hit_pipe.wav synth 0.15 sine 340 fade q 0.001 0.15 0.14 gain -10

# The finish button: a click, then a bright chime.
sox -R -n "${fmt[@]}" a.wav synth 0.04 whitenoise gain -10 highpass 2000 fade q 0.001 0.04 0.03
sox -n "${fmt[@]}" b.wav synth 0.5 sine 1318.5 fade q 0.005 0.5 0.45 gain -10
sox a.wav b.wav maze_button.wav
rm -f a.wav b.wav

# The magnets switch on (a hum rising to 120 Hz) and off (falling away).
sox -n "${fmt[@]}" maze_magnet_on.wav synth 0.4 sawtooth 60-120 gain -14 lowpass 600 fade q 0.02 0.4 0.15
sox -n "${fmt[@]}" maze_magnet_off.wav synth 0.4 sawtooth 120-50 gain -16 lowpass 600 fade q 0.01 0.4 0.3

# The plug goes in (a firm click) and comes out (a soft pop); the clamp
# rattles while it holds the plug and opens with a clack.
sox -R -n "${fmt[@]}" plug_in.wav synth 0.08 pinknoise bandpass 2600 900 fade q 0.001 0.08 0.07 gain -4
sox -R -n "${fmt[@]}" plug_out.wav synth 0.1 pinknoise bandpass 900 400 fade q 0.004 0.1 0.08 gain -6
sox -R -n "${fmt[@]}" plug_clamp.wav synth 0.25 whitenoise bandpass 1400 500 tremolo 28 90 fade q 0.002 0.25 0.1 gain -10
sox -R -n "${fmt[@]}" a.wav synth 0.1 brownnoise lowpass 500 fade q 0.002 0.1 0.08 gain -4
sox -R -n "${fmt[@]}" b.wav synth 0.12 pinknoise bandpass 2200 500 fade q 0.001 0.12 0.1 gain -6
sox a.wav b.wav clamp_open.wav
rm -f a.wav b.wav

# The maze solved: three rising notes (C5, E5, G5).
sox -n "${fmt[@]}" a.wav synth 0.16 sine 523.3 fade q 0.01 0.16 0.08 gain -8
sox -n "${fmt[@]}" b.wav synth 0.16 sine 659.3 fade q 0.01 0.16 0.08 gain -8
sox -n "${fmt[@]}" c.wav synth 0.45 sine 784.0 fade q 0.01 0.45 0.35 gain -8
sox a.wav b.wav c.wav maze_solved.wav
rm -f a.wav b.wav c.wav
