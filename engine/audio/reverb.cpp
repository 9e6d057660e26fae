// SPDX-License-Identifier: MIT
#include "engine/audio/reverb.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.hpp"

namespace Brindlecove::Audio {
namespace {

// Turns reverb settings into an OpenAL effect held in an auxiliary slot that sources can send to.
// Settings are clamped before they are stored or passed to OpenAL, and a non-finite number falls
// back to its default. The constructor ends with both AL objects or neither, so a slot id of 0
// marks the effect as unavailable. In that state settings are still recorded, but no effect calls
// are made.
float Clamp(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// Limits each field on its own, with d supplying the defaults: a decayTime of 50 becomes 20, and
// NaN becomes 1.49.
ReverbSettings Clamped(const ReverbSettings& in) {
  const ReverbSettings d;
  ReverbSettings out;
  out.density = Clamp(in.density, 0.0f, 1.0f, d.density);
  out.diffusion = Clamp(in.diffusion, 0.0f, 1.0f, d.diffusion);
  out.gain = Clamp(in.gain, 0.0f, 1.0f, d.gain);
  out.gainHF = Clamp(in.gainHF, 0.0f, 1.0f, d.gainHF);
  out.decayTime = Clamp(in.decayTime, 0.1f, 20.0f, d.decayTime);
  out.decayHFRatio = Clamp(in.decayHFRatio, 0.1f, 2.0f, d.decayHFRatio);
  out.reflectionsGain = Clamp(in.reflectionsGain, 0.0f, 3.16f, d.reflectionsGain);
  out.reflectionsDelay = Clamp(in.reflectionsDelay, 0.0f, 0.3f, d.reflectionsDelay);
  out.lateReverbGain = Clamp(in.lateReverbGain, 0.0f, 10.0f, d.lateReverbGain);
  out.lateReverbDelay = Clamp(in.lateReverbDelay, 0.0f, 0.1f, d.lateReverbDelay);
  out.airAbsorptionGainHF = Clamp(in.airAbsorptionGainHF, 0.892f, 1.0f, d.airAbsorptionGainHF);
  return out;
}

}  // namespace

// Fields not assigned here, density and airAbsorptionGainHF, keep the struct's defaults.
ReverbSettings ReverbSettings::StoneRoom() {
  ReverbSettings s;
  s.diffusion = 1.0f;
  s.gain = 0.32f;
  s.gainHF = 0.71f;
  s.decayTime = 2.31f;
  s.decayHFRatio = 0.64f;
  s.reflectionsGain = 0.44f;
  s.reflectionsDelay = 0.012f;
  s.lateReverbGain = 1.1f;
  s.lateReverbDelay = 0.017f;
  return s;
}

ReverbSettings ReverbSettings::Hall() {
  ReverbSettings s;
  s.gain = 0.32f;
  s.gainHF = 0.59f;
  s.decayTime = 4.3f;
  s.decayHFRatio = 0.59f;
  s.reflectionsGain = 0.24f;
  s.reflectionsDelay = 0.02f;
  s.lateReverbGain = 1.27f;
  s.lateReverbDelay = 0.03f;
  return s;
}

ReverbEffect::ReverbEffect(AudioDevice& device, const ReverbSettings& settings)
    : _backend(device.Backend()), _settings(Clamped(settings)) {
  // Leaving here keeps both ids at 0, the unavailable state.
  if (!_backend->efx || !_backend->MakeCurrent()) return;
  // Clears any error left by earlier AL calls; otherwise the check below could take it for a
  // failure of these two.
  alGetError();
  alGenEffects(1, &_effect);
  alGenAuxiliaryEffectSlots(1, &_slot);
  // One of the two may have been created before the other failed, so whichever exists is deleted
  // and both ids return to 0.
  if (alGetError() != AL_NO_ERROR) {
    if (_slot != 0) alDeleteAuxiliaryEffectSlots(1, &_slot);
    if (_effect != 0) alDeleteEffects(1, &_effect);
    _slot = _effect = 0;
    return;
  }
  alEffecti(_effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  // Uploads the parameters and attaches the effect to the slot; until then the slot has nothing to
  // play.
  SetSettings(_settings);
}

ReverbEffect::~ReverbEffect() {
  // Testing the slot covers the effect too, since the constructor never leaves just one of them.
  if (_slot == 0 || !_backend->MakeCurrent()) return;
  alDeleteAuxiliaryEffectSlots(1, &_slot);
  alDeleteEffects(1, &_effect);
}

void ReverbEffect::SetSettings(const ReverbSettings& settings) {
  // Stored before the availability check, so Settings() returns the clamped values even without
  // EFX.
  _settings = Clamped(settings);
  if (_slot == 0 || !_backend->MakeCurrent()) return;
  alEffectf(_effect, AL_REVERB_DENSITY, _settings.density);
  alEffectf(_effect, AL_REVERB_DIFFUSION, _settings.diffusion);
  alEffectf(_effect, AL_REVERB_GAIN, _settings.gain);
  alEffectf(_effect, AL_REVERB_GAINHF, _settings.gainHF);
  alEffectf(_effect, AL_REVERB_DECAY_TIME, _settings.decayTime);
  alEffectf(_effect, AL_REVERB_DECAY_HFRATIO, _settings.decayHFRatio);
  alEffectf(_effect, AL_REVERB_REFLECTIONS_GAIN, _settings.reflectionsGain);
  alEffectf(_effect, AL_REVERB_REFLECTIONS_DELAY, _settings.reflectionsDelay);
  alEffectf(_effect, AL_REVERB_LATE_REVERB_GAIN, _settings.lateReverbGain);
  alEffectf(_effect, AL_REVERB_LATE_REVERB_DELAY, _settings.lateReverbDelay);
  alEffectf(_effect, AL_REVERB_AIR_ABSORPTION_GAINHF, _settings.airAbsorptionGainHF);
  // An effect is copied into the slot when attached: attach again after edits.
  alAuxiliaryEffectSloti(_slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(_effect));
}

}  // namespace Brindlecove::Audio
