/*
 * Plays sounds from recipes in a JSON file: `open` starts the audio device and parses the recipes,
 * and a clip's samples are synthesised when it is first played, then kept until shutdown. `play`
 * returns a voice id that packs the mixer channel with a generation counter; `stop`, `playing` and
 * `setVolume` turn it back into a channel through `Impl::channel`. When the device cannot be
 * opened, `Impl::open` stays false and `play` returns 0.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include "engine/backend/sdl/ClipSynth.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

constexpr int kChannels = 32;
// Six bits hold channel + 1 up to 32, and the + 1 keeps 0 free to mean no voice. Channel 3 in
// generation 2 gives 2 << 6 | 4 = 132.
constexpr int kChannelBits = 6;       // a voice id is generation << 6 | (channel + 1)
constexpr int kGenerations = 1 << 24; // keeps ids positive
constexpr int kStopFadeMs = 15;       // halting mid-wave would click

int mixVolume(float volume) { return static_cast<int>(std::lround(clamp01(volume) * MIX_MAX_VOLUME)); }

// Once `chunk` is made, `pcm` must not be resized, or the mixer would read freed memory.
struct Clip {
    std::vector<Sint16> pcm; // owned here: the chunk only points at it
    Mix_Chunk* chunk = nullptr;
};

} // namespace

struct SdlAudio::Impl {
    explicit Impl(Log& log) : log(log) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Channels stop before their chunks go, and the device closes before its subsystem quits. The
    // samples outlive all this, since members are destroyed after this body. SDL shuts down fully
    // only if no other subsystem is running.
    ~Impl() {
        if (!open) return;
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips) Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    void load(const std::filesystem::path& file);
    // The clip of that name, synthesised on its first use so start-up stays quick; null when unknown.
    const Clip* clip(const std::string& name);
    const Clip* add(const std::string& name, const std::vector<float>& mono);

    // The channel a voice id still owns, or -1 once it ended, was stopped or its channel went to a newer
    // voice.
    int channel(int voice) const {
        const int c = (voice & ((1 << kChannelBits) - 1)) - 1;
        if (!open || c < 0 || c >= kChannels || (voice >> kChannelBits) != generation[index(c)]) return -1;
        return c;
    }

    // Makes every id issued for the channel so far stale.
    int nextGeneration(int c) { return generation[index(c)] = (generation[index(c)] + 1) % kGenerations; }

    static std::size_t index(int c) { return static_cast<std::size_t>(c); }

    Log& log;
    bool open = false;
    int rate = 0, outputChannels = 0;
    std::unordered_map<std::string, sdl::ClipParams> params; // checked at start-up
    std::unordered_map<std::string, Clip> clips;             // synthesised so far
    std::unordered_set<std::string> unknown;                 // names already logged
    std::array<int, kChannels> generation{};
};

void SdlAudio::Impl::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    // With exceptions off, a missing or malformed file comes back as a discarded value instead of
    // throwing.
    const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    if (all.is_discarded() || !all.is_object()) {
        log.line("sounds: " + file.string() + " is missing or not a JSON object; no clips");
        return;
    }
    for (const auto& [name, recipe] : all.items()) {
        Result<sdl::ClipParams> clip = sdl::parseClip(recipe);
        if (!clip) {
            log.line("sound '" + name + "': " + clip.error());
            continue;
        }
        params.emplace(name, *clip);
    }
}

const Clip* SdlAudio::Impl::clip(const std::string& name) {
    if (const auto found = clips.find(name); found != clips.end()) return &found->second;
    const auto recipe = params.find(name);
    if (recipe == params.end()) {
        if (unknown.insert(name).second) log.line("sound '" + name + "' is not in clips.json");
        return nullptr;
    }
    const Clip* made = add(name, sdl::synthesise(recipe->second, rate));
    params.erase(recipe); // a clip that failed to load is not tried again
    return made;
}

const Clip* SdlAudio::Impl::add(const std::string& name, const std::vector<float>& mono) {
    // Map entries keep their address when the table grows, so the returned pointer stays good
    // while the entry lives.
    Clip& clip = clips[name];
    const auto channels = static_cast<std::size_t>(outputChannels);
    clip.pcm.resize(mono.size() * channels);
    Sint16* out = clip.pcm.data();
    // The mono sample is repeated for every output channel: in stereo, 0.5 becomes 16384 twice.
    // Samples must lie within -1 .. 1 to fit 16 bits.
    for (float s : mono) out = std::fill_n(out, channels, static_cast<Sint16>(std::lround(s * 32767)));
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.data()),
                                   static_cast<Uint32>(clip.pcm.size() * sizeof(Sint16)));
    if (!clip.chunk) {
        log.line("sound '" + name + "': " + Mix_GetError());
        clips.erase(name);
        return nullptr;
    }
    return &clip;
}

// Never returns null: a failing step undoes just the steps that succeeded before it and leaves
// `open` false.
std::unique_ptr<SdlAudio> SdlAudio::open(const std::filesystem::path& assetDir, Log& log) {
    auto impl = std::make_unique<Impl>(log);
    Uint16 format = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.line(std::string("audio: no sound (") + SDL_GetError() + ")");
    } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log.line(std::string("audio: no sound (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (Mix_QuerySpec(&impl->rate, &format, &impl->outputChannels) == 0 || format != AUDIO_S16SYS) {
        log.line("audio: no sound (the device did not take 16-bit samples)");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        // Clips are synthesised at the rate and channel count just read back, not those asked for,
        // because raw chunks are played without conversion.
        impl->open = true;
        Mix_AllocateChannels(kChannels);
        impl->load(assetDir / "sounds" / "clips.json");
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio(std::move(impl)));
}

SdlAudio::SdlAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudio::~SdlAudio() = default;

int SdlAudio::play(const AudioClip& clip, float volume, bool loop) {
    if (!impl_->open) return 0;
    const Clip* found = impl_->clip(clip.name);
    if (!found) return 0;
    // Pick the channel ourselves so its volume is set before the first sample plays.
    int c = 0;
    while (c < kChannels && Mix_Playing(c)) ++c;
    if (c == kChannels) return 0;
    // A channel keeps the volume of its last voice, so it is set for every new one.
    Mix_Volume(c, mixVolume(volume));
    if (Mix_PlayChannel(c, found->chunk, loop ? -1 : 0) < 0) return 0;
    return impl_->nextGeneration(c) << kChannelBits | (c + 1);
}

// The id goes stale at once, so `playing` is false during the fade, while the mixer still counts
// the channel as busy and `play` will not take it.
void SdlAudio::stop(int voice) {
    const int c = impl_->channel(voice);
    if (c < 0) return;
    Mix_FadeOutChannel(c, kStopFadeMs);
    impl_->nextGeneration(c);
}

bool SdlAudio::playing(int voice) const {
    const int c = impl_->channel(voice);
    // The mixer counts a paused channel as playing, so `pauseAll` does not make a voice look
    // finished.
    return c >= 0 && Mix_Playing(c);
}

void SdlAudio::setVolume(int voice, float volume) {
    const int c = impl_->channel(voice);
    if (c >= 0) Mix_Volume(c, mixVolume(volume));
}

void SdlAudio::pauseAll(bool paused) {
    if (!impl_->open) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

} // namespace engine
