#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the cutscenes' quiet ambience loops with sox; the results are
# committed next to this script. Run it again after changing a line here:
#   content/cutscenes/sounds/make_ambience.sh
# 11025 Hz mono 16-bit is plenty for noise beds; 8 s loops whose slow swells
# complete a whole number of cycles, so the seam is not heard. -R keeps the
# noise the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
fmt=(-r 11025 -c 1 -b 16)
len=8

# The intro: rain over the harbour, a hiss of drops over a low rumble of the sea.
sox -R -n "${fmt[@]}" a.wav synth $len pinknoise highpass 900 lowpass 4500 gain -20
sox -R -n "${fmt[@]}" b.wav synth $len brownnoise lowpass 220 tremolo 0.25 40 gain -14
sox -m a.wav b.wav ambience_cutscene1intro.wav
rm -f a.wav b.wav

# The cells open: a dark stone room tone that breathes slowly.
sox -R -n "${fmt[@]}" ambience_cutscene2.wav synth $len brownnoise lowpass 320 tremolo 0.125 50 gain -19

# The three locks: the hall's low electric hum over its room tone.
sox -R -n "${fmt[@]}" a.wav synth $len sine 55 sine 110 remix 1 gain -30
sox -R -n "${fmt[@]}" b.wav synth $len brownnoise lowpass 400 gain -18
sox -m a.wav b.wav ambience_cutscene3.wav
rm -f a.wav b.wav

# The door shuts and smoke rises: a thin hiss that swells and falls.
sox -R -n "${fmt[@]}" ambience_cutscene4.wav synth $len whitenoise gain -6 highpass 2500 lowpass 5000 tremolo 0.25 70 gain -8

# The way out at dawn: wind along the street.
sox -R -n "${fmt[@]}" ambience_cutscene5.wav synth $len pinknoise bandpass 500 400 tremolo 0.125 60 gain -8
