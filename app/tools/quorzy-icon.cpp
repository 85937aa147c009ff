// quorzy-icon SVG SIZE PNG: rasterises the launcher icon at one size (run by the build).
#include "engine/backend/sdl/SvgToPng.h"

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    int size = 0;
    const std::string_view sizeText = argc == 4 ? argv[2] : "";
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (argc != 4 || ec != std::errc{} || end != sizeText.data() + sizeText.size() || size < 16 || size > 1024) {
        std::fputs("usage: quorzy-icon SVG SIZE PNG  (SIZE 16 to 1024)\n", stderr);
        return 2;
    }
    if (auto made = engine::svgToPng(argv[1], size, argv[3]); !made) {
        std::fprintf(stderr, "quorzy-icon: %s\n", made.error().c_str());
        return 1;
    }
    return 0;
}
