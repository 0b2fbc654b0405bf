#pragma once

// The short mode of the benchmarks (BRELKATO_BENCH_CORTO=1): a few iterations on small sizes, so
// that CI runs every benchmark to its end and a benchmark that stops (an unexpected box, a missing
// file, a changed interface) fails it. The ratios are still printed but no limit is judged: figures
// of small sizes on a shared machine say nothing. Without the variable a benchmark runs its full,
// judged measurement.

#include <cstdlib>
#include <cstring>

inline bool modoCorto() {
    const char* valor = std::getenv("BRELKATO_BENCH_CORTO");
    return valor && std::strcmp(valor, "1") == 0;
}

// The full run's value, or the short mode's.
template <typename T> T segunModo(T completo, T corto) {
    return modoCorto() ? corto : completo;
}
