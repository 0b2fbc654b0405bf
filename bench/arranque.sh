#!/usr/bin/env bash
# Times, in one run, the program from launch to its ready window on the demo database against a
# bare Qt program that opens the same SQLite file and shows an empty window. Both, started with
# BRELKATO_CERRAR_AL_ESTAR_LISTA, write the moment their window is ready and close it. Runs the
# two in turn, RUNS times each after a warm-up, and prints the ratio of their median times from
# launch to ready; exits non-zero when it is above 1.5. It also prints the ratio to the program's
# own window shown without start-up or database (ventana_sin_datos): what start-up and sign-in add
# on top of drawing the window.
#   bench/arranque.sh [BUILD_FOLDER] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-9}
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
ratio=$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')
added=$(awk -v p="$p" -v w="$w" 'BEGIN { printf "%.3f", p / w }')
echo "Start-up to the ready window: program ${p} us, bare Qt window ${b} us, ratio ${ratio} (allowed at most ${allowed})"
echo "The same window without start-up or database: ${w} us; the program takes ${added} times as long"
awk -v r="$ratio" -v a="$allowed" 'BEGIN { exit !(r <= a) }'
