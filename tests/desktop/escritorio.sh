#!/usr/bin/env bash
# The real program on a real desktop: an X server (Xvfb) with a window manager (openbox), driven by
# real key events (xdotool), as an operator would drive it. It signs in on a fresh demo database,
# opens the list with F5, types part of a description and takes the row with Enter, edits and
# saves it with F2, opens the list again right after the save, saves a new row, and reads the
# rows back from the file with sqlite3; the focused field is checked on a screenshot of the
# screen to be drawn cyan. Every wait is for the condition itself (a window, the focus, a row),
# never for a fixed time, and is bounded by a limit that holds on a busy machine (a machine whose
# load is several times its cores starts the window manager or the program in tens of seconds):
# BRELKATO_ESCRITORIO_ESPERA seconds, 90 unless set. A real fault still ends the test at the first
# wait that is not met.
#   escritorio.sh BRELKATO BRELKATO_ADMIN [SCREENSHOT_FOLDER] [postgresql]
# With "postgresql" the demo is made on the PostgreSQL server of scripts/with-postgres
# (BRELKATO_PG_ODBC) instead of a file, and the rows are read back with psql.
# Exits 77 (skipped) when the desktop tools or the server are missing, unless CI is set: then it
# fails.
set -euo pipefail

brelkato=$1
admin=$2
screenshots=${3:-}
platform=${4:-sqlite}
limit=${BRELKATO_ESCRITORIO_ESPERA:-90} # seconds any one wait may take

missing() {
    echo "escritorio: $*" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
}
[ "$platform" != postgresql ] || [ -n "${BRELKATO_PG_ODBC:-}" ] ||
    missing "BRELKATO_PG_ODBC is not set (run under scripts/with-postgres)"

for tool in Xvfb openbox xdotool xprop xwininfo import sqlite3 psql; do
    command -v "$tool" >/dev/null || missing "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d /tmp/brelkato-escritorio.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    [ -z "${pg_database:-}" ] || pg_sql -c "DROP DATABASE IF EXISTS $pg_database WITH (FORCE)" \
        -c "DROP ROLE IF EXISTS $pg_database" >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "escritorio: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$tmp/fallo.png" 2>/dev/null && [ -n "$screenshots" ] &&
            cp "$tmp/fallo.png" "$screenshots/escritorio-fallo.png" && echo "screen: $screenshots/escritorio-fallo.png" >&2
    fi
    [ -f "$tmp/brelkato.log" ] && sed 's/^/brelkato: /' "$tmp/brelkato.log" >&2
    exit 1
}

# Polls a command until it succeeds, every 50 ms at first and less often as the wait grows (so a
# long wait adds little to the machine's load); fails the test after the limit.
until_true() {
    local what=$1
    shift
    local start=$SECONDS pause=0.05 polls=0
    until "$@"; do
        ((SECONDS - start < limit)) || fail "timed out after ${limit} s: $what"
        ((++polls % 20 == 0)) && pause=0.25
        sleep "$pause"
    done
}

# --- the desktop: an X server on a free display, then the window manager
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
until_true "the X server" test -s "$tmp/display"
export DISPLAY=":$(head -n1 "$tmp/display")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
until_true "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'

# --- the program, its files in a folder of its own, on a fresh demo database
home="$tmp/home"
mkdir -p "$home"
folder=$(dirname "$brelkato")
cp -r "$folder/Styles" "$folder"/ABM2021*.bmp "$folder/dorvane.ico" "$home/"
if [ "$platform" = postgresql ]; then
    # The server's administrator makes the database and its login (a role named like it, that
    # name its password); brelkato-admin loads the demo into it.
    pg_host=$(sed -n 's/.*SERVER=\([^;]*\).*/\1/Ip' <<<"$BRELKATO_PG_ODBC")
    pg_port=$(sed -n 's/.*PORT=\([^;]*\).*/\1/Ip' <<<"$BRELKATO_PG_ODBC")
    pg_sql() { psql -h "$pg_host" -p "$pg_port" -U postgres -v ON_ERROR_STOP=1 -qtA "$@"; }
    pg_database=escritorio_$$
    pg_sql -d postgres -c "CREATE ROLE $pg_database LOGIN PASSWORD '$pg_database'" \
        -c "CREATE DATABASE $pg_database OWNER $pg_database" >/dev/null || fail "no database on the server"
    launch=$("$admin" demo --server "postgresql+$pg_host,$pg_port" "$pg_database")
else
    launch=$("$admin" demo "$home")
    base="$home/brelkato.db"
fi

window_named() { # the visible window whose title matches, waited for
    local id
    id=$(timeout "$limit" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1) ||
        fail "no window \"$1\""
    [ -n "$id" ] || fail "no window \"$1\""
    echo "$id"
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
none_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
keys() { xdotool key --clearmodifiers --delay 30 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 30 "$1"; }

geometry() { # the window's inside, on the screen, as X= Y= WIDTH= HEIGHT=
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { print "X=" $2 } /Absolute upper-left Y/ { print "Y=" $2 }
        /Width/ { print "WIDTH=" $2 } /Height/ { print "HEIGHT=" $2 }' | tr -d ' '
}

# Whether a field-sized block of the window is drawn cyan (0, 255, 255) on the screen: the
# window's part of a screenshot of the whole screen, as plain PPM, its cyan pixels counted and
# boxed.
field_cyan() {
    local X Y WIDTH HEIGHT
    eval "$(geometry "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -depth 8 -compress none ppm:- 2>/dev/null | awk '
        /^#/ { next }
        {
            for (i = 1; i <= NF; i++) {
                t++
                if (t == 1) continue
                if (t == 2) { w = $i; continue }
                if (t == 3) continue
                if (t == 4) continue
                c = (t - 5) % 3
                v[c] = $i
                if (c < 2) continue
                if (v[0] == 0 && v[1] == 255 && v[2] == 255) {
                    p = (t - 5 - 2) / 3; x = p % w; y = int(p / w); n++
                    if (n == 1 || x < x0) x0 = x; if (n == 1 || x > x1) x1 = x
                    if (n == 1 || y < y0) y0 = y; if (n == 1 || y > y1) y1 = y
                }
            }
        }
        END {
            if (n == 0) exit 1
            bw = x1 - x0 + 1; bh = y1 - y0 + 1
            exit !(bw >= 40 && bh >= 10 && n >= 0.8 * bw * bh)
        }'
}

shot() { # window, file name: the window's part of the screen, into the screenshot folder if given
    [ -n "$screenshots" ] || return 0
    local X Y WIDTH HEIGHT
    eval "$(geometry "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$screenshots/$2"
}

row() { # the description stored for a code, read from the file or the server
    if [ "$platform" = postgresql ]; then
        pg_sql -d "$pg_database" -c "SELECT descripcion FROM brelkato WHERE trim(codigo) = '$1'" 2>/dev/null
    else
        sqlite3 "$base" "SELECT descripcion FROM BRELKATO WHERE LTRIM(RTRIM(codigo)) = '$1'" 2>/dev/null
    fi
}
row_is() { [ "$(row "$1")" = "$2" ]; }

BRELKATO_HOME="$home" QT_QPA_PLATFORM=xcb "$brelkato" "$launch" >"$tmp/brelkato.log" 2>&1 &
program=$!
pids+=("$program")

main=$(window_named '^Tipos de Vehiculos$')
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
until_true "the window to take the focus" is_active "$main"
until_true "the focused code field drawn cyan" field_cyan "$main"
shot "$main" ventana-foco-cian.png

# F5 opens the list; part of a description, typed at once, finds its row; Enter takes it.
pick() { # typed text -> the list opened, searched and accepted
    keys F5
    local list
    list=$(window_named '^Consulta\.\.\.$')
    until_true "the list to take the focus" is_active "$list"
    type_text "$1"
    [ -f "${screenshots:-/nonexistent}/lista-consulta.png" ] || shot "$list" lista-consulta.png
    # Down takes the focus from the search box to the list, on the row found; Enter there takes it.
    keys Down Return
    until_true "the list to close" none_named '^Consulta\.\.\.$'
    until_true "the window to take the focus back" is_active "$main"
}
replace_description() { # the shown row's description typed over, then F2
    keys Home shift+End
    type_text "$1"
    keys F2
}

pick trac
replace_description "Tractor probado"
until_true "code 11 (Tractor) picked and saved" row_is 11 "Tractor probado"

# Right after F2 the code field has the focus again, and F5 opens the list from there.
until_true "the code field drawn cyan after the save" field_cyan "$main"
pick omni
replace_description "Omnibus probado"
until_true "code 9 (Omnibus) picked and saved" row_is 9 "Omnibus probado"

# The proposed code (the largest plus one) is a new row.
keys Return
type_text "Moto de humo"
keys F2
until_true "the new row 13 saved" row_is 13 "Moto de humo"
# The file's text columns use the program's collation, which the stock sqlite3 refuses to check:
# brelkato-admin runs the same check with it.
[ "$platform" = postgresql ] || [ "$("$admin" verificar "$base")" = ok ] || fail "the database file is damaged"

# Escape with nothing being edited closes the window and ends the program.
keys Escape
program_ended() { ! kill -0 "$program" 2>/dev/null; }
until_true "the program to end after Escape" program_ended
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "escritorio: signed in, picked, saved and closed on a real desktop ($platform)"
