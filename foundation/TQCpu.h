#pragma once

/** True when this processor runs the render's wide loops: AVX2 with fused multiply-adds; asked once. */
inline bool cpuHasWideVectors() noexcept
{
   #if defined (__SSE2__) && (defined (__GNUC__) || defined (__clang__))
    static const bool wide = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
    }();
    return wide;
   #else
    return false;
   #endif
}
