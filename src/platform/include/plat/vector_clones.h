// Long-row pixel kernels (the layer's and the framework's) are built once per
// x86-64 vector width and the widest the processor has is chosen at load time.
// Other architectures build the one plain loop for their baseline
// (target_clones takes x86 names only there), and so do Windows programs: the
// choice at load time needs ELF's indirect functions. An attribute cannot be
// spelled by a function, hence the macro.
#pragma once

// clang 14 takes no clones of function templates: its builds get the plain loops.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
#define OM_WIDE_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define OM_WIDE_CLONES
#endif
