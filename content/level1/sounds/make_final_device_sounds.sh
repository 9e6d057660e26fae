#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the final device's, the final light's and the exit's clips with sox; the results are committed next to
# this script. Run it again after changing a line here:
#   content/level1/sounds/make_final_device_sounds.sh
# 22050 Hz mono 16-bit, as the other level sounds; -R keeps the noise the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 22050 -c 1 -b 16)

# An arm's motor, looped while it turns: a low hum with a gear's flutter, 1 s (loops without a click: whole periods).
sox -n "${fmt[@]}" arm_motor.wav synth 1.0 sine 110 sine 220 tremolo 12 40 gain -14
# An arm knocking its neighbour: a short metallic clank.
sox -R -n "${fmt[@]}" a.wav synth 0.05 pinknoise bandpass 1800 400 fade q 0.001 0.05 0.04 gain -4
sox -n "${fmt[@]}" b.wav synth 0.25 sine 523 sine 790 fade q 0.002 0.25 0.22 gain -10
sox -m a.wav b.wav arm_knock.wav
rm -f a.wav b.wav
# A joystick or a submit key taken in hand: a dry click.
sox -R -n "${fmt[@]}" device_press.wav synth 0.04 whitenoise gain -10 highpass 2000 fade q 0.001 0.04 0.03
# The door behind the players slams: a deep thud and the bolt 0.15 s later.
sox -R -n "${fmt[@]}" a.wav synth 0.3 brownnoise lowpass 250 fade q 0.003 0.3 0.25 gain -1
sox -R -n "${fmt[@]}" b.wav synth 0.2 pinknoise bandpass 1500 500 fade q 0.001 0.2 0.17 gain -6
sox a.wav b.wav door_slam.wav
rm -f a.wav b.wav
# The chest opens: a creak rising over 0.6 s, then a soft chime.
sox -n "${fmt[@]}" a.wav synth 0.6 sawtooth 180-320 lowpass 900 fade q 0.05 0.6 0.1 gain -16
sox -n "${fmt[@]}" b.wav synth 0.5 sine 1046.5 fade q 0.005 0.5 0.45 gain -10
sox a.wav b.wav chest_open.wav
rm -f a.wav b.wav
# The final light filling while both hold: a warm chord, 1 s, looped.
sox -n "${fmt[@]}" final_light_hum.wav synth 1.0 sine 220 sine 277.2 sine 329.6 gain -18
# The final light is lit: a rising bright arpeggio, 0.9 s.
sox -n "${fmt[@]}" a.wav synth 0.25 sine 523.3 fade q 0.005 0.25 0.1 gain -9
sox -n "${fmt[@]}" b.wav synth 0.25 sine 659.3 fade q 0.005 0.25 0.1 gain -9
sox -n "${fmt[@]}" c.wav synth 0.4 sine 784 fade q 0.005 0.4 0.3 gain -9
sox a.wav b.wav c.wav final_light_done.wav
rm -f a.wav b.wav c.wav
