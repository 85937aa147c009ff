// The desktop backends under Xvfb and the dummy audio driver: what a presented list looks like in a
// screenshot, how SDL events become input, and that every sound clip synthesises and plays.
#include "engine/backend/sdl/ClipSynth.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Log.h"
#include "tests/engine/SdlWindowFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace engine {
namespace {

using namespace testing_window;

// Drives the real SDL window and audio player and checks what comes out. Drawing tests build a
// RenderList, present it, take a screenshot and compare single pixels or search areas for lit
// ones. Input tests push hand-made SDL events into SDL's queue and read what the next poll makes
// of them; they poll once beforehand, so that events from opening the window do not mix with their
// own. The audio test takes the clips listed in this asset folder through both the player and the
// synthesiser.
const fs::path kAssets = QUORZY_SOURCE_ASSETS;

TEST(SdlWindow, ScreenshotShowsTheListAsDrawn) {
    Window w;
    ASSERT_TRUE(w.window);
    const Screen screen = w.window->screen();
    EXPECT_EQ(320, screen.width);
    EXPECT_EQ(200, screen.height);
    EXPECT_GT(screen.dpi, 0);

    // The commands lie apart, so each pixel checked below belongs to one of them. The exception is
    // the two rects: the half-white one covers x 60 to 110 of the red one.
    RenderList list;
    list.commands.push_back(command(Kind::Rect, "", 10, 10, 100, 50, {1, 0, 0, 1}));
    list.commands.push_back(command(Kind::Rect, "", 60, 10, 50, 50, {1, 1, 1, 0.5f}));
    list.commands.push_back(command(Kind::Sprite, "probe", 130, 10, 80, 40));
    list.commands.push_back(command(Kind::Sprite, "probe", 130, 60, 80, 40));
    // Settings beyond what command() takes go to the newest entry through back(), so each must
    // directly follow its own push_back.
    list.commands.back().flipX = true;
    list.commands.push_back(command(Kind::Sprite, "probe", 130, 110, 80, 40));
    // Three quarters of 80 pixels is 60, so this sprite shows from x 130 to 190 and the probe at x
    // 200 finds background.
    list.commands.back().fill = 0.75f;
    list.commands.push_back(command(Kind::Sprite, "probe", 220, 30, 80, 40));
    // The turn is about the centre (260, 50), so the 80 x 40 sprite ends up 40 wide and 80 high,
    // from y 10 to 90.
    list.commands.back().rotation = 90;
    // A sprite that cannot be found is drawn as a magenta block, and the log check at the end
    // looks for its name.
    list.commands.push_back(command(Kind::Sprite, "absent", 20, 120, 40, 40));
    list.commands.push_back(command(Kind::Text, "W", 220, 110, 90, 80));
    list.commands.back().fontSize = 48;
    w.window->present(list);

    const fs::path file = w.dir.path / "shot.png";
    const Status saved = w.window->screenshot(file);
    ASSERT_TRUE(saved) << saved.error();
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(nullptr, loaded) << IMG_GetError();
    // RGBA32 has its bytes in the order R, G, B, A on any machine, whatever format the PNG was
    // loaded in.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(320, shot->w);

    // The probe image is blue on its left half and green on its right, so at x 130 and 80 wide the
    // colours meet at x 170. Half-white over red keeps red at 255 and lifts the other two channels
    // to half, 128.
    const struct {
        const char* what;
        int x, y;
        SDL_Color expected;
    } spots[] = {
        {"background", 5, 190, {0, 0, 0, 255}},
        {"red rect", 30, 30, {255, 0, 0, 255}},
        {"half-white over red", 90, 30, {255, 128, 128, 255}},
        {"sprite left", 150, 30, {0, 0, 255, 255}},
        {"sprite right", 190, 30, {0, 255, 0, 255}},
        {"flipped left", 150, 80, {0, 255, 0, 255}},
        {"flipped right", 190, 80, {0, 0, 255, 255}},
        {"filled blue", 150, 130, {0, 0, 255, 255}},
        {"filled green", 180, 130, {0, 255, 0, 255}},
        {"cut off by fill", 200, 130, {0, 0, 0, 255}},
        {"turned: right half on top", 260, 25, {0, 255, 0, 255}},
        {"turned: left half below", 260, 75, {0, 0, 255, 255}},
        {"missing sprite", 40, 140, {255, 0, 255, 255}},
    };
    for (const auto& s : spots) {
        const SDL_Color got = pixel(shot, s.x, s.y);
        // The tolerance of 12 absorbs rounding in blending and scaling. Alpha is listed in the
        // table but not compared.
        EXPECT_NEAR(s.expected.r, got.r, 12) << s.what;
        EXPECT_NEAR(s.expected.g, got.g, 12) << s.what;
        EXPECT_NEAR(s.expected.b, got.b, 12) << s.what;
    }
    // Where a glyph's strokes fall depends on the font, so one nearly white pixel anywhere in the
    // text's rect is enough.
    bool lettering = false;
    for (int y = 110; y < 190; ++y)
        for (int x = 220; x < 310; ++x) {
            const SDL_Color c = pixel(shot, x, y);
            lettering = lettering || (c.r > 220 && c.g > 220 && c.b > 220);
        }
    EXPECT_TRUE(lettering);
    SDL_FreeSurface(shot);

    // Drawn twice (present and screenshot), reported once.
    EXPECT_EQ(1, std::count_if(w.log.lines().begin(), w.log.lines().end(),
                               [](const std::string& line) { return line.find("absent") != std::string::npos; }));
}

// Xvfb has no GPU: its GL driver draws on the CPU, so unless the GPU is asked for, SDL's own software
// renderer draws.
TEST(SdlWindow, TheRendererFollowsTheDriver) {
    // An empty optional leaves the choice of renderer to the window; the other two cases ask for
    // one outright.
    const struct {
        const char* name;
        std::optional<bool> asked;
        bool accelerated;
    } cases[] = {{"unset", std::nullopt, false}, {"software", false, false}, {"accelerated", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(c.asked);
        ASSERT_TRUE(w.window);
        // The window's log tells whether an accelerated renderer could be had. Without one the
        // expectation for "accelerated" cannot hold, so the case is passed over instead of
        // failing.
        const bool noGl = std::any_of(w.log.lines().begin(), w.log.lines().end(), [](const std::string& line) {
            return line.find("no accelerated renderer") != std::string::npos;
        });
        if (noGl) continue; // this display offers no GL at all
        EXPECT_EQ(w.window->accelerated(), c.accelerated);
    }
}

// Opaque sprites are copied without blending and what a full-window opaque sprite hides is skipped, yet a
// translucent or partial layer still shows what lies under it.
TEST(SdlWindow, OpaqueLayersCoverOnlyWhatTheyHide) {
    Window w;
    ASSERT_TRUE(w.window);
    RenderList list;
    list.commands.push_back(command(Kind::Rect, "", 0, 0, 320, 200, {1, 1, 1, 1}));
    // Reaches 10 pixels past the window on each side, so a covering layer need not match the
    // window's edges exactly.
    list.commands.push_back(command(Kind::Sprite, "probe", -10, -10, 340, 220));    // covers the window
    list.commands.push_back(command(Kind::Rect, "", 0, 0, 320, 200, {1, 0, 0, 1})); // under the next
    // Fills the window but is half transparent, so it must not count as hiding the red. If it did,
    // the red below would be skipped and the red channel at (40, 50) would miss its 128.
    list.commands.push_back(command(Kind::Sprite, "probe", 0, 0, 320, 200, {1, 1, 1, 0.5f}));
    // Opaque but only 50 rows high: it hides nothing above y 150, so the layers there must still
    // be drawn.
    list.commands.push_back(command(Kind::Sprite, "probe", 0, 150, 320, 50)); // a partial strip
    w.window->present(list);
    const fs::path file = w.dir.path / "shot.png";
    ASSERT_TRUE(w.window->screenshot(file));
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(nullptr, loaded);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Both pixels lie in the sprite's blue left half. At y 50 half blue over red gives 128 in both
    // channels; at y 180 the opaque strip gives pure blue.
    const SDL_Color half = pixel(shot, 40, 50), strip = pixel(shot, 40, 180);
    EXPECT_NEAR(half.r, 128, 12) << "red shows through the half-transparent sprite";
    EXPECT_NEAR(half.b, 128, 12);
    EXPECT_NEAR(strip.r, 0, 12);
    EXPECT_NEAR(strip.b, 255, 12);
    SDL_FreeSurface(shot);
}

TEST(SdlWindow, OpaquePiecesSideBySideCoverTheWindowOnlyWithoutAGap) {
    // With no gap, column 160 is the first of the right piece and shows the blue of its left half.
    // With a gap of 1 that piece starts at 161, and column 160 must show the clear colour.
    const struct {
        float gap;
        SDL_Color between; // the first column past the left piece
    } cases[] = {{0, {0, 0, 255, 255}}, {1, {255, 255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        Window w;
        ASSERT_TRUE(w.window);
        RenderList earlier;
        // Presents a red frame first. If the window wrongly took the gapped pieces for full cover
        // and left out the clear, red from this frame could show in the gap instead of white.
        earlier.commands.push_back(command(Kind::Rect, "", 0, 0, 320, 200, {1, 0, 0, 1}));
        w.window->present(earlier);
        RenderList list;
        list.clear = {1, 1, 1, 1};
        list.commands.push_back(command(Kind::Sprite, "probe", 0, 0, 160, 200));
        list.commands.push_back(command(Kind::Sprite, "probe", 160 + c.gap, 0, 160, 200));
        w.window->present(list);
        const Shot shot(w);
        ASSERT_NE(nullptr, shot.surface);
        const SDL_Color between = pixel(shot.surface, 160, 100);
        // Compared exactly, as an opaque copy or a clear involves no blending.
        EXPECT_EQ(c.between.r, between.r);
        EXPECT_EQ(c.between.g, between.g);
        EXPECT_EQ(c.between.b, between.b);
    }
}

TEST(SdlWindow, EventsBecomeInput) {
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus); // whatever the display sent on opening

    // SDL_PushEvent copies the event into the queue, so passing the address of a local is fine.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto key = [&](Uint32 type, SDL_Scancode code, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        push(e);
    };
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 0);
    // The same key again, marked as a repeat: it must not show up as a second press.
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
    // The Back key of a phone arrives as Escape.
    key(SDL_KEYUP, SDL_SCANCODE_AC_BACK, 0);
    // F5 must leave no trace: the pressed list below holds Space alone.
    key(SDL_KEYDOWN, SDL_SCANCODE_F5, 0);
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 9001, 0.25f, 0.5f);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event's text is a fixed array of 32 bytes; the two bytes of this letter and the
    // terminator fit.
    std::strcpy(text.text.text, "é");
    push(text);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    push(click);

    // One poll takes in everything pushed so far and sorts it into the fields of a single frame.
    InputFrame frame = w.window->poll(focus);
    EXPECT_EQ(std::vector<Key>{Key::Space}, frame.keysPressed);
    EXPECT_EQ(std::vector<Key>{Key::Escape}, frame.keysReleased);
    EXPECT_EQ("é", frame.textEntered);
    EXPECT_TRUE(frame.pointerPressed);
    EXPECT_FALSE(frame.quitRequested);
    ASSERT_EQ(1u, frame.touches.size());
    // SDL's finger id 9001 becomes the small id 0.
    EXPECT_EQ(0, frame.touches[0].id);
    // The finger went down and moved within one poll. The phase stays Began, so the game does not
    // miss the start, while the position is already the latest.
    EXPECT_EQ(TouchPoint::Phase::Began, frame.touches[0].phase);
    // The last motion was to (0.25, 0.5), which on 320 x 200 is (80, 100).
    EXPECT_EQ((Vec2{80, 100}), frame.touches[0].position);

    // No event came in between: a finger that rests is still reported, as Stationary.
    frame = w.window->poll(focus);
    ASSERT_EQ(1u, frame.touches.size());
    EXPECT_EQ(TouchPoint::Phase::Stationary, frame.touches[0].phase);

    finger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frame = w.window->poll(focus);
    ASSERT_EQ(1u, frame.touches.size());
    EXPECT_EQ(TouchPoint::Phase::Ended, frame.touches[0].phase);
    EXPECT_TRUE(frame.quitRequested);
    // An ended touch is reported for one frame and then dropped.
    EXPECT_TRUE(w.window->poll(focus).touches.empty());
}

TEST(SdlWindow, FocusChangesReachTheRunner) {
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus);
    // Lost comes before gained, so both directions are seen.
    for (const bool gained : {false, true}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        // Cleared each round, so that a value left from the round before cannot pass for an answer
        // to this event.
        focus.reset();
        w.window->poll(focus);
        EXPECT_EQ(focus, std::optional<bool>(gained));
    }
}

TEST(SdlWindow, F11AndAltEnterSwitchFullscreenWithoutReachingTheGame) {
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus);
    auto press = [](SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    // The X server answers a resize a moment later; the window's size follows the screen's.
    auto settlesAt = [&](int width, int height) {
        // Up to 100 tries 10 ms apart, about a second in all. Polling in between lets the window
        // take in the resize; whatever input those polls return is thrown away.
        for (int i = 0; i < 100; ++i) {
            const Screen s = w.window->screen();
            if (s.width == width && s.height == height) return true;
            SDL_Delay(10);
            w.window->poll(focus);
        }
        return false;
    };
    // The steps run in order on one window, each undoing the one before, so both shortcuts are
    // seen going in and coming out, and Alt counts on either side.
    const struct {
        const char* keys;
        SDL_Keycode sym;
        SDL_Scancode code;
        Uint16 mod;
        bool fullscreen;
        int width, height;
    } steps[] = {
        {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, 1280, 720},
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, 320, 200},
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, true, 1280, 720},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false, 320, 200},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        press(step.sym, step.code, step.mod);
        // This poll handles the key and must come before settlesAt, whose own polls would swallow
        // a key that leaked through.
        const InputFrame frame = w.window->poll(focus);
        EXPECT_TRUE(frame.keysPressed.empty()) << "the game saw the window's shortcut";
        EXPECT_EQ(step.fullscreen, w.window->placement().fullscreen);
        EXPECT_TRUE(settlesAt(step.width, step.height));
        // Holds in fullscreen too: the placement keeps the windowed width of 320 while the screen
        // is 1280 wide.
        EXPECT_EQ(320, w.window->placement().width) << "the windowed size to return to was lost";
    }
    press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    EXPECT_EQ(std::vector<Key>{Key::Enter}, w.window->poll(focus).keysPressed) << "plain Enter belongs to the game";
    EXPECT_FALSE(w.window->placement().fullscreen);
}

TEST(SdlAudio, EveryClipSynthesisesAndPlays) {
    std::ifstream in(kAssets / "sounds" / "clips.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which is no object
    // and fails the next check.
    const nlohmann::json clips = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(clips.is_object() && !clips.empty());

    Log log;
    auto audio = SdlAudio::open(kAssets, log);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    for (const auto& [name, params] : clips.items()) {
        const int voice = audio->play({name}, 0.5f, true);
        // Voices that play have ids above 0; an unknown clip gets 0, as the last check shows.
        EXPECT_GT(voice, 0) << name;
        EXPECT_TRUE(audio->playing(voice)) << name;
        audio->stop(voice);
        EXPECT_FALSE(audio->playing(voice)) << name;

        // No clicks: one-shots start and end at silence; a loop's seam is no sharper than its insides.
        auto parsed = sdl::parseClip(params);
        ASSERT_TRUE(parsed) << name << ": " << parsed.error();
        const std::vector<float> samples = sdl::synthesise(*parsed, 44100);
        ASSERT_FALSE(samples.empty()) << name;
        // A loop jumps from its last sample back to its first. That jump may be as large as the
        // largest step between neighbours inside: with 0.05 inside, ends at 0.02 and -0.02 pass,
        // being 0.04 apart.
        if (parsed->loop) {
            float steepest = 0;
            for (std::size_t i = 1; i < samples.size(); ++i)
                steepest = std::max(steepest, std::abs(samples[i] - samples[i - 1]));
            EXPECT_LE(std::abs(samples.front() - samples.back()), steepest) << name;
        } else {
            // A one-shot has nothing before or after it, so an end away from zero would be heard
            // as a click.
            EXPECT_NEAR(0, samples.front(), 0.01) << name;
            EXPECT_NEAR(0, samples.back(), 0.01) << name;
        }
    }
    EXPECT_EQ(0, audio->play({"no such clip"}, 1, false));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

using namespace testing_window;

TEST(SdlWindow, TextStaysInsideItsRect) {
    Window w;
    ASSERT_TRUE(w.window);
    RenderList list;
    // A booster price in its button: at this size it is twice as wide as the button.
    list.commands.push_back(command(Kind::Text, "Shield 1000", 20, 20, 140, 90));
    // Size 40 is only the wish; shrinkToFit has to bring the label down to the 140 pixels of its
    // rect.
    list.commands.back().fontSize = 40;
    list.commands.back().shrinkToFit = true;
    // An input field holding 10,000 characters with the caret at the end.
    list.commands.push_back(command(Kind::Text, std::string(10'000, 'm'), 40, 140, 200, 40));
    list.commands.back().fontSize = 24;
    list.commands.back().align = DrawCommand::Align::Left;
    // The caret stands after the last character, so the field has to show the end of its text, not
    // the beginning.
    list.commands.back().caret = 10'000;
    // A rect cut to a scroll view's frame.
    list.commands.push_back(command(Kind::Rect, "", 200, 10, 100, 100, {1, 1, 1, 1}));
    // The clip keeps the upper 40 of the rect's 100 rows, y 10 to 50.
    list.commands.back().clipX = 200, list.commands.back().clipY = 10, list.commands.back().clipW = 100;
    list.commands.back().clipH = 40;
    w.window->present(list);

    const Shot shot(w);
    ASSERT_NE(nullptr, shot.surface);
    // lit takes x from and to, then y from and to. The areas follow the rects above: the button
    // spans x 20 to 160, the field 40 to 240.
    EXPECT_TRUE(shot.lit(20, 160, 20, 110)) << "the label is drawn";
    EXPECT_FALSE(shot.lit(0, 20, 0, 130)) << "nothing left of the button";
    EXPECT_FALSE(shot.lit(160, 200, 0, 130)) << "nothing right of the button";
    EXPECT_TRUE(shot.lit(40, 240, 140, 180)) << "the field shows its text";
    EXPECT_TRUE(shot.lit(225, 240, 145, 175)) << "the caret is in view at the right end";
    EXPECT_FALSE(shot.lit(0, 40, 135, 185)) << "nothing left of the field";
    EXPECT_FALSE(shot.lit(240, 320, 135, 185)) << "nothing right of the field";
    EXPECT_TRUE(shot.lit(200, 300, 10, 50)) << "the clipped rect inside its frame";
    EXPECT_FALSE(shot.lit(200, 300, 50, 110)) << "and nothing of it below";
}

TEST(SdlWindow, CtrlVPastesTheClipboardAndHeldKeysRepeat) {
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus);
    // SDL's clipboard needs its video part running, so the window must be opened first.
    ASSERT_EQ(0, SDL_SetClipboardText("pasted text")) << SDL_GetError();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_V;
    e.key.keysym.sym = SDLK_v;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    SDL_Event repeat{};
    // A repeat without a first press before it still counts as a repeat.
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    const InputFrame frame = w.window->poll(focus);
    EXPECT_EQ("pasted text", frame.pasted);
    EXPECT_EQ(std::vector<Key>{Key::Backspace}, frame.keysRepeated);
    // Neither the paste shortcut nor the repeat may count as a fresh press.
    EXPECT_TRUE(frame.keysPressed.empty());
}

} // namespace
} // namespace engine
