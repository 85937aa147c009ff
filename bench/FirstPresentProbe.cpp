// Loaded into the game with LD_PRELOAD by bench/window-start: writes the wall time of the first presented
// frame (nanoseconds since the epoch) to the file named by QUORZY_FIRST_PRESENT_FILE, then presents as usual.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static bool first = true;
    if (next) next(renderer);
    if (!first) return;
    first = false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (const char* path = std::getenv("QUORZY_FIRST_PRESENT_FILE"))
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
            std::fclose(out);
        }
}
