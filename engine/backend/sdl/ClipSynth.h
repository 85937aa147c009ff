#pragma once
// Sound clips from a few numbers: an oscillator swept from one pitch to another (optionally as a chord or
// stepping through an arpeggio), white noise mixed in, a low-pass filter and an attack/decay envelope.
// A looping clip has no envelope; instead its end is cross-faded into its start so the loop has no seam.
#include "engine/core/Result.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace engine::sdl {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct ClipParams {
    Wave wave = Wave::Sine;
    float from = 440, to = 440; // Hz at the start and the end
    bool linearSweep = false;   // otherwise the pitch moves evenly in musical steps
    float seconds = 0.1f;
    float volume = 0.3f;                   // peak amplitude, 0..1
    float attack = 0.005f, decay = 0.05f;  // seconds of fade in and out
    float vibrato = 0, vibratoRate = 6;    // semitones, Hz
    float tremolo = 0, tremoloRate = 0.5f; // share of amplitude, Hz
    float noise = 0;                       // share of white noise, 0..1
    float lowpass = 0;                     // cut-off in Hz, 0 for none
    std::vector<float> arpeggio;           // semitone offsets played one after another over the clip
    std::vector<float> chord;              // semitone offsets sounding together
    bool loop = false;
};

// Reads one clip's parameter object; an unknown field or an out-of-range value is an error.
Result<ClipParams> parseClip(const nlohmann::json& j);

// Mono samples in -1..1.
std::vector<float> synthesise(const ClipParams& params, int sampleRate);

} // namespace engine::sdl
