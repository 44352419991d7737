#pragma once

// The exact distribution's hot loops are built once per vector width by GCC, which picks
// the widest the machine has when the program starts, so that a build for generic x86-64
// still uses it. Clang (the static checks and the fuzz build) builds the generic loop.
#if defined(__clang__)
#define RICHNULL_VECTOR_CLONES
#else
#define RICHNULL_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
