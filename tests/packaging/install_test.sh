#!/usr/bin/env bash
# The program as users install it. Builds the .deb from the build folder given, unpacks it into a
# scratch root whose program folder is then made read-only, and, as an unprivileged user:
#   - `brelkato --version` and `--help` answer in one line and leave no file behind;
#   - the installed `brelkato-admin demo` makes the demo databases in the user's data folder;
#   - the installed `brelkato` comes up signed in on them (offscreen, closing itself when ready),
#     writes the query-mask file in the user's data folder, never in the program's;
#   - a mask file left in the program's folder by a folder install is the one a new user keeps.
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brelkato-instalacion.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"

fail() {
    echo "FALLO: $*" >&2
    exit 1
}

echo "== paquete"
if ! (cd "$build" && cpack -G DEB -B "$work/paquete" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log"
    fail "cpack no pudo armar el paquete"
fi
deb=$(ls "$work"/paquete/brelkato_*.deb)
dpkg-deb -f "$deb" Depends | grep -q "qt6-qpa-plugins" || fail "el paquete no depende de qt6-qpa-plugins"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "faltan las dependencias de bibliotecas"
dpkg-deb -f "$deb" Depends | grep -q "libxlsxwriter" || fail "el paquete no depende de libxlsxwriter (Planilla)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6printsupport6" || fail "el paquete no depende de libqt6printsupport6 (Reporte)"

root="$work/raiz"
dpkg-deb -x "$deb" "$root"
program="$root/usr/lib/brelkato"
for file in usr/bin/brelkato usr/bin/brelkato-admin usr/lib/brelkato/brelkato usr/lib/brelkato/brelkato-admin \
    usr/lib/brelkato/ABM2021.bmp usr/lib/brelkato/ABM2021i.bmp usr/lib/brelkato/dorvane.ico \
    usr/lib/brelkato/Styles/Vista.qss usr/share/applications/brelkato.desktop \
    usr/share/icons/hicolor/64x64/apps/brelkato.png usr/share/brelkato/database/sqlserver/schema.sql \
    usr/share/brelkato/database/sqlite/schema.sql usr/share/man/man1/brelkato-admin.1; do
    [ -e "$root/$file" ] || fail "el paquete no instala $file"
done
grep -qx "Exec=brelkato" "$root/usr/share/applications/brelkato.desktop" || fail "la entrada de escritorio no abre brelkato"

# The install is not the user's to write.
chmod -R a-w "$root/usr"

# The user: nobody when the test runs as root (root may write anywhere), otherwise the caller.
as_user=()
owner=$(id -u):$(id -g)
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    owner=65534:65534
fi

new_home() {
    local home="$work/$1"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    chown -R "$owner" "$home"
    echo "$home"
}

run_as_user() {
    local home=$1
    shift
    "${as_user[@]}" env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen BRELKATO_CERRAR_AL_ESTAR_LISTA=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        timeout 120 "$@"
}

echo "== --version y --help"
home=$(new_home usuario)
data="$home/.local/share/brelkato"
for question in --version --help; do
    answer=$(run_as_user "$home" "$root/usr/bin/brelkato" "$question")
    [ "$(printf '%s\n' "$answer" | wc -l)" -eq 1 ] || fail "brelkato $question no contesta en una linea: $answer"
done
[ "$(run_as_user "$home" "$root/usr/bin/brelkato" --version)" = "brelkato $(dpkg-deb -f "$deb" Version)" ] ||
    fail "--version no da la version del paquete"
[ ! -e "$data" ] || fail "--version o --help escribieron en la carpeta de datos"

echo "== demostracion y arranque del usuario"
launch=$(run_as_user "$home" "$root/usr/bin/brelkato-admin" demo)
[ -f "$data/brelkato.db" ] && [ -f "$data/DV_ESTADISTICAS" ] || fail "brelkato-admin demo no creo las bases en $data"
output=$(run_as_user "$home" "$root/usr/bin/brelkato" "$launch") || fail "brelkato termino con error: $output"
grep -q "^LISTA " <<<"$output" || fail "la ventana no llego a estar lista: $output"
[ -s "$data/consultas.dvn" ] || fail "no se escribio el archivo de mascaras en $data"
[ -z "$(find "$program" -newer "$deb" -type f)" ] || fail "se escribio en la carpeta del programa"
signed_in=$(sqlite3 "$data/brelkato.db" \
    "SELECT Usuario || '|' || Formulario || '|' || (EGRESO IS NOT NULL) FROM Control_Acceso")
[ "$signed_in" = "ADMIN|BRELKATO|1" ] || fail "el ingreso registrado no es el esperado: $signed_in"

echo "== actualizacion desde una instalacion en carpeta"
chmod u+w "$program"
{
    cat "$data/consultas.dvn"
    printf 'CONSULTA DEL OPERADOR\r\n'
} >"$program/consultas.dvn"
chmod a-w "$program" "$program/consultas.dvn"
home=$(new_home otro_usuario)
data="$home/.local/share/brelkato"
launch=$(run_as_user "$home" "$root/usr/bin/brelkato-admin" demo)
output=$(run_as_user "$home" "$root/usr/bin/brelkato" "$launch") || fail "brelkato termino con error: $output"
grep -q "^LISTA " <<<"$output" || fail "la ventana no llego a estar lista: $output"
cmp -s "$program/consultas.dvn" "$data/consultas.dvn" || fail "el usuario no conservo el archivo de mascaras"
[[ $(stat -c %A "$data/consultas.dvn") == ??w* ]] || fail "la copia del usuario no se puede escribir"

echo "instalacion correcta"
