#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the interface's clips with sox; the results are committed next to
# this script. Run it again after changing a line here:
#   content/audio/ui/make_ui_sounds.sh
# 22050 Hz mono 16-bit, as the level's sounds.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 22050 -c 1 -b 16)

# A button's click: 35 ms of a damped 1.8 kHz tone over a 2 ms tick, quiet
# (-18 dB) so a run of clicks through the menus never tires the ear.
sox -n "${fmt[@]}" button_click.wav synth 0.035 sine 1800 fade q 0.001 0.035 0.03 gain -18
