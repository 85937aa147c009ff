/*
 * Turns a JSON object into checked clip parameters and renders them as samples. parseClip passes
 * each key to readField and stops at the first one refused. For each sample synthesise works out
 * the pitch, moves every voice's phase on by it, mixes in noise, filters the sum and applies the
 * envelope. It checks no ranges itself and divides by the length and the start pitch, so
 * parameters built by hand must keep to the limits in the table here.
 */
#include "engine/backend/sdl/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <random>

namespace engine::sdl {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kMinFade = 0.003f; // shorter fades click
// In seconds; a clip shorter than one second uses a quarter of its length instead.
constexpr float kLoopCrossfade = 0.25f;

const std::map<std::string, Wave, std::less<>> kWaves = {
    {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
    {"saw", Wave::Saw},   {"noise", Wave::Noise},
};

// Ties a JSON key to the member it sets and to its limits, both inclusive.
struct NumberField {
    const char* name;
    float ClipParams::*field;
    float min, max;
};

// Pitches start at 1, not 0, because an exponential sweep divides by one and raises their ratio to
// a power.
constexpr NumberField kNumbers[] = {
    {"from", &ClipParams::from, 1, 20000},         {"to", &ClipParams::to, 1, 20000},
    {"seconds", &ClipParams::seconds, 0.005f, 30}, {"volume", &ClipParams::volume, 0, 1},
    {"attack", &ClipParams::attack, 0, 30},        {"decay", &ClipParams::decay, 0, 30},
    {"vibrato", &ClipParams::vibrato, 0, 12},      {"vibratoRate", &ClipParams::vibratoRate, 0, 100},
    {"tremolo", &ClipParams::tremolo, 0, 1},       {"tremoloRate", &ClipParams::tremoloRate, 0, 100},
    {"noise", &ClipParams::noise, 0, 1},           {"lowpass", &ClipParams::lowpass, 0, 20000},
};

std::string shortNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Nothing returned means success. The limit of 48 is four octaves, a factor of 16 up or down.
// After an error out may hold the values read so far; parseClip then drops the whole clip.
std::optional<std::string> readSemitones(const nlohmann::json& value, std::vector<float>& out) {
    if (!value.is_array() || value.empty()) return "must be a list of semitone offsets";
    for (const auto& v : value) {
        if (!v.is_number() || std::abs(v.get<double>()) > 48) return "must be a list of semitone offsets";
        out.push_back(v.get<float>());
    }
    return std::nullopt;
}

// An error is the end of a sentence that parseClip begins with the key, as in "'volume' must be a
// number from 0 to 1".
std::optional<std::string> readField(const std::string& key, const nlohmann::json& value, ClipParams& p) {
    for (const NumberField& n : kNumbers) {
        if (key != n.name) continue;
        // Compared as double, before narrowing to float, so a huge number is refused rather than
        // converted.
        if (!value.is_number() || value.get<double>() < n.min || value.get<double>() > n.max)
            return "must be a number from " + shortNumber(n.min) + " to " + shortNumber(n.max);
        p.*n.field = value.get<float>();
        return std::nullopt;
    }
    if (key == "wave") {
        const auto w = value.is_string() ? kWaves.find(value.get<std::string>()) : kWaves.end();
        if (w == kWaves.end()) return "must be sine, square, triangle, saw or noise";
        p.wave = w->second;
        return std::nullopt;
    }
    if (key == "sweep") {
        if (value != "linear" && value != "exponential") return "must be linear or exponential";
        p.linearSweep = value == "linear";
        return std::nullopt;
    }
    if (key == "loop") {
        if (!value.is_boolean()) return "must be true or false";
        p.loop = value.get<bool>();
        return std::nullopt;
    }
    if (key == "arpeggio") return readSemitones(value, p.arpeggio);
    if (key == "chord") return readSemitones(value, p.chord);
    return "is not a sound parameter";
}

// Expects a phase from 0 up to but not including 1. The triangle, for one, gives -1 at 0, 0 at
// 0.25 and 1 at 0.5. Noise ignores the phase and returns the level its caller holds.
float oscillate(Wave wave, float phase, float held) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Triangle: return 1 - 4 * std::abs(phase - 0.5f);
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Noise: return held;
    }
    return 0;
}

// The frequency factor for an interval: 12 gives 2, -12 gives 0.5.
float semitones(float s) { return std::exp2(s / 12); }

} // namespace

Result<ClipParams> parseClip(const nlohmann::json& j) {
    if (!j.is_object()) return Error{"a clip must be an object of parameters"};
    ClipParams p;
    bool hasTo = false;
    for (const auto& [key, value] : j.items()) {
        if (auto error = readField(key, value, p)) return Error{"'" + key + "' " + *error};
        hasTo = hasTo || key == "to";
    }
    // Without "to" the pitch stays put instead of sweeping to the default 440. This waits until
    // after the loop because "from" may come at any place in the object.
    if (!hasTo) p.to = p.from;
    return p;
}

std::vector<float> synthesise(const ClipParams& p, int sampleRate) {
    const float rate = static_cast<float>(sampleRate);
    const std::size_t length = static_cast<std::size_t>(std::lround(p.seconds * rate));
    // A 2-second loop at 44100 Hz takes min(0.25, 0.5) seconds, or 11025 extra samples.
    const std::size_t crossfade = p.loop ? static_cast<std::size_t>(std::min(kLoopCrossfade, p.seconds / 4) * rate) : 0;
    const std::vector<float> voices = p.chord.empty() ? std::vector<float>{0} : p.chord;
    std::vector<float> phases(voices.size(), 0), held(voices.size(), 0);
    std::minstd_rand random(7); // the same clip every run
    std::uniform_real_distribution<float> white(-1, 1);
    // The coefficient of a one-pole low-pass; 1 lets each sample through unchanged.
    const float smoothing = p.lowpass > 0 ? 1 - std::exp(-kTwoPi * p.lowpass / rate) : 1;
    const float attack = std::max(p.attack, kMinFade), decay = std::max(p.decay, kMinFade);
    // Attack and decay of 0.06 each in a 0.1-second clip give 1.2, which shortens both to 0.05.
    // Fades that fit give 1.
    const float fades = std::max(1.0f, (attack + decay) / p.seconds); // squeezed to fit a short clip
    float filtered = 0;
    // Worked out once rather than per sample: each voice's interval, and whether the random source is
    // heard at all (a plain tone without noise never draws from it).
    std::vector<float> intervals(voices.size());
    for (std::size_t v = 0; v < voices.size(); ++v) intervals[v] = semitones(voices[v]);
    const bool noisy = p.noise != 0 || p.wave == Wave::Noise;
    const bool sweeps = p.to != p.from; // pow(1, u) is exactly 1

    std::vector<float> out(length + crossfade);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Held at 1 in a loop's extra samples, which therefore stay at the final pitch.
        const float u = std::min(t / p.seconds, 1.0f);
        // Halfway from 220 to 880 the linear sweep is at 550 and the exponential one at 440.
        float pitch = p.linearSweep ? p.from + (p.to - p.from) * u
                      : sweeps      ? p.from * std::pow(p.to / p.from, u)
                                    : p.from;
        if (!p.arpeggio.empty()) {
            // The cap matters once u reaches 1, where the product is the list's size, one past its
            // last entry.
            const std::size_t step =
                std::min(p.arpeggio.size() - 1, static_cast<std::size_t>(u * static_cast<float>(p.arpeggio.size())));
            pitch *= semitones(p.arpeggio[step]);
        }
        if (p.vibrato > 0) pitch *= semitones(p.vibrato * std::sin(kTwoPi * p.vibratoRate * t));
        float tone = 0;
        for (std::size_t v = 0; v < voices.size(); ++v) {
            // Adding up phase steps keeps the wave continuous while the pitch changes. At 44100 Hz
            // a 441 Hz voice moves 0.01 of a cycle per sample.
            phases[v] += pitch * intervals[v] / rate;
            if (phases[v] >= 1) {
                // floor rather than 1, because a high voice can pass several cycles in one sample.
                phases[v] -= std::floor(phases[v]);
                if (noisy) held[v] = white(random); // pitched noise: a new level every cycle
            }
            tone += oscillate(p.wave, phases[v], held[v]);
        }
        // Divided by the number of voices so that a chord is no louder at its peak than a single
        // tone.
        const float voiced = (1 - p.noise) * tone / static_cast<float>(voices.size());
        const float sample = noisy ? voiced + p.noise * white(random) : voiced;
        filtered += smoothing * (sample - filtered);
        float envelope = 1;
        // Starts at full level and dips to 1 - tremolo: 0.4 swings between 1 and 0.6.
        if (p.tremolo != 0) envelope -= p.tremolo * (0.5f - 0.5f * std::cos(kTwoPi * p.tremoloRate * t));
        if (!p.loop) {
            const float rise = std::min(1.0f, t * fades / attack);
            const float fall = std::clamp((p.seconds - t) * fades / decay, 0.0f, 1.0f);
            envelope *= rise * fall * fall; // a squared fall dies away like a struck sound
        }
        out[i] = std::clamp(p.volume * envelope * filtered, -1.0f, 1.0f);
    }
    // The tail fades into the head: the sample after the last is then the one the loop starts from.
    for (std::size_t i = 0; i < crossfade; ++i) {
        // At i = 0 the weight is 0 and the sample is out[length], the natural successor of
        // out[length - 1]. The weight then grows until the head's own samples take over.
        const float w = static_cast<float>(i) / static_cast<float>(crossfade);
        out[i] = out[i] * w + out[length + i] * (1 - w);
    }
    out.resize(length);
    return out;
}

} // namespace engine::sdl
