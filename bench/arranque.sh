#!/usr/bin/env bash
# Times, in one run, the program from launch to its ready window on the demo database against the
# program's own window shown without start-up or database (ventana_sin_datos): the ratio of their
# median times is what start-up and sign-in add on top of drawing the window, and the script exits
# non-zero when it is above 1.5. For information it also prints the ratio to a bare Qt program
# that opens the same SQLite file and shows an empty window (ventana_vacia). Each, started with
# BRELKATO_CERRAR_AL_ESTAR_LISTA, writes the moment its window is ready and closes it; they run in
# turn, RUNS times each (25 unless given) after a warm-up. With BRELKATO_BENCH_CORTO=1 (the short
# mode of the benchmarks) they run twice each and the ratio is printed but not judged.
#   bench/arranque.sh [BUILD_FOLDER] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
corto=$([ "${BRELKATO_BENCH_CORTO:-}" = 1 ] && echo 1 || echo 0)
runs=${2:-$([ "$corto" = 1 ] && echo 2 || echo 25)}
allowed=1.5

cmake --build "$build" --target brelkato brelkato-admin ventana_vacia ventana_sin_datos >/dev/null
app="$build/src/app"
demo=$(mktemp -d /tmp/brelkato-arranque.XXXXXX)
trap 'rm -rf "$demo"' EXIT
cp -r "$app/." "$demo/"
rm -f "$demo/brelkato.db" "$demo/DV_ESTADISTICAS" "$demo/consultas.dvn" "$demo/demo-launch.txt"
launch=$("$build/src/admin/brelkato-admin" demo "$demo" 2>/dev/null)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} BRELKATO_CERRAR_AL_ESTAR_LISTA=1

elapsed() { # from launch to the ready window, in microseconds
    local start ready
    start=$(date +%s%N)
    ready=$("$@" 2>/dev/null | awk '$1 == "LISTA" { print $2 }')
    [ -n "$ready" ] || { echo "no ready window: $*" >&2; exit 1; }
    echo $(((ready - start) / 1000))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

program=() baseline=() window=()
window_alone() { BRELKATO_HOME="$demo" "$build/bench/ventana_sin_datos"; }
elapsed "$demo/brelkato" "$launch" >/dev/null
elapsed "$build/bench/ventana_vacia" "$demo/brelkato.db" >/dev/null
elapsed window_alone >/dev/null
for ((i = 0; i < runs; i++)); do
    program+=("$(elapsed "$demo/brelkato" "$launch")")
    baseline+=("$(elapsed "$build/bench/ventana_vacia" "$demo/brelkato.db")")
    window+=("$(elapsed window_alone)")
done
p=$(printf '%s\n' "${program[@]}" | median)
b=$(printf '%s\n' "${baseline[@]}" | median)
w=$(printf '%s\n' "${window[@]}" | median)
ratio=$(awk -v p="$p" -v w="$w" 'BEGIN { printf "%.3f", p / w }')
bare=$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')
judged=$([ "$corto" = 1 ] && echo "short mode: not judged" || echo "allowed at most ${allowed}")
echo "Start-up to the ready window: program ${p} us, its window without start-up or database ${w} us, ratio ${ratio} (${judged})"
echo "For information: a bare Qt window on the same file ${b} us; the program takes ${bare} times as long"
[ "$corto" = 1 ] && exit 0
awk -v r="$ratio" -v a="$allowed" 'BEGIN { exit !(r <= a) }'
