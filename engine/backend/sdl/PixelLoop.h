#pragma once
// Loops over a frame's pixels are built twice on x86-64, plain and for AVX2 (twice as wide), and the loader
// picks the one the CPU runs; integer arithmetic gives the same pixels either way.
#if defined(__x86_64__) && defined(__GNUC__)
#define PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_LOOP
#endif
