#!/usr/bin/env bash
# The program as users install it. Builds the .deb from the build folder given and checks it with
# lintian (errors and warnings) and desktop-file-validate, checks that the installed README names
# only installed files and that the manual pages cover every command, unpacks it into a scratch
# root whose program folder is then made read-only, and, as an unprivileged user:
#   - `brelkato --version` and `--help`, `brelkato-admin --version` and `--help` answer and leave
#     no file behind;
#   - the installed `brelkato-admin demo` makes the demo databases in the user's data folder, and
#     the installed `brelkato` comes up signed in on them (offscreen, closing itself when ready),
#     writing the query-mask file in the user's data folder, never in the program's;
#   - the second run, the same command again, reaches the demo again;
#   - `brelkato-admin nueva --empresa` and `usuario --admin` give a database the program signs in
#     on, which `respaldar` and `restaurar` back up and bring back;
#   - a file left in the program's folder (another user's connection list) is never copied to a
#     user's folder.
# Then, as a user who may write in the program's folder (root, or the owner of the scratch tree),
# nothing is written there; and installed and removed with dpkg in a scratch root after root has
# run it, the package leaves no folder behind.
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
dpkg-deb -f "$deb" Depends | grep -qw "qt6-translations-l10n" ||
    fail "el paquete no depende de qt6-translations-l10n (los dialogos de Qt en castellano)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "faltan las dependencias de bibliotecas"
dpkg-deb -f "$deb" Recommends | grep -qw "tdsodbc" || fail "el paquete no recomienda FreeTDS (tdsodbc)"
! dpkg-deb -f "$deb" Recommends | grep -q "odbc-postgresql" || fail "el paquete recomienda el controlador de PostgreSQL"
dpkg-deb -f "$deb" Suggests | grep -qw "odbc-postgresql" || fail "el paquete no sugiere el controlador de PostgreSQL"
description=$(dpkg-deb -f "$deb" Description)
! grep -q ";" <<<"$description" || fail "la descripcion tiene \";\": $description"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "falta la descripcion larga: $description"
grep -q "PostgreSQL" <<<"$description" || fail "la descripcion no nombra PostgreSQL: $description"
dpkg-deb -f "$deb" Depends | grep -q "libxlsxwriter" || fail "el paquete no depende de libxlsxwriter (Planilla)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6printsupport6" || fail "el paquete no depende de libqt6printsupport6 (Reporte)"

root="$work/raiz"
dpkg-deb -x "$deb" "$root"
program="$root/usr/lib/brelkato"
for file in usr/bin/brelkato usr/bin/brelkato-admin usr/lib/brelkato/brelkato usr/lib/brelkato/brelkato-admin usr/lib/brelkato/sqlite/brelkato-sqlite.so \
    usr/lib/brelkato/ABM2021.bmp usr/lib/brelkato/ABM2021i.bmp usr/lib/brelkato/dorvane.ico \
    usr/lib/brelkato/Styles/Vista.qss usr/lib/brelkato/carpeta-compartida usr/share/applications/brelkato.desktop \
    usr/share/icons/hicolor/64x64/apps/brelkato.png usr/share/brelkato/database/sqlserver/schema.sql \
    usr/share/brelkato/database/sqlite/schema.sql usr/share/man/man1/brelkato.1.gz \
    usr/share/man/man1/brelkato-admin.1.gz usr/share/doc/brelkato/copyright usr/share/doc/brelkato/changelog.gz \
    usr/share/doc/brelkato/README.md; do
    [ -e "$root/$file" ] || fail "el paquete no instala $file"
done
[ -z "$(find "$root/usr/share/man" -name '*.1')" ] || fail "hay paginas de manual sin comprimir"
gzip -t "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/brelkato/changelog.gz" || fail "un .gz no es valido"
grep -qx "Exec=brelkato" "$root/usr/share/applications/brelkato.desktop" || fail "la entrada de escritorio no abre brelkato"
# The installed README names the installed files, and they are there.
readme="$root/usr/share/doc/brelkato/README.md"
named=$(grep -o '/usr/\(lib\|share\)/brelkato/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$readme" | sort -u)
[ -n "$named" ] || fail "el README instalado no nombra archivos instalados"
for file in $named; do
    [ -e "$root$file" ] || [ -e "$root$file.so" ] || fail "el README nombra $file, que el paquete no instala"
done
grep -q "brelkato-admin respaldar" "$readme" || fail "el README instalado no dice como respaldar"
for page in brelkato brelkato-admin; do
    for word in verificar respaldar restaurar BRELKATO_ODBC_POSTGRESQL_DRIVER; do
        [ "$page" = brelkato ] && [ "$word" != BRELKATO_ODBC_POSTGRESQL_DRIVER ] && continue
        zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "$word" || fail "la pagina $page(1) no trata $word"
    done
done

echo "== desktop-file-validate y lintian"
desktop-file-validate "$root/usr/share/applications/brelkato.desktop" || fail "la entrada de escritorio no es valida"
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log"
    fail "lintian encontro errores o advertencias en el paquete"
fi
grep '^[EW]:' "$work/lintian.log" && fail "lintian encontro errores o advertencias en el paquete"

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

# A clean environment for a user: their HOME, neither temp nor tmp.
common_env=(PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen BRELKATO_CERRAR_AL_ESTAR_LISTA=1
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}")

# Runs a command as the caller (root under CI).
run_for() {
    local home=$1
    shift
    env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" "${common_env[@]}" timeout 120 "$@"
}

# Runs a command as the unprivileged user.
run_as_user() {
    local home=$1
    shift
    "${as_user[@]}" env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" "${common_env[@]}" timeout 120 "$@"
}

# The program, run by `how` for the user of `home` with the launch text given, comes up ready.
reaches_window() {
    local how=$1 home=$2 program=$3 launch=$4 output
    output=$("$how" "$home" "$program" "$launch") || fail "brelkato termino con error: $output"
    grep -q "^LISTA " <<<"$output" || fail "la ventana no llego a estar lista: $output"
}

echo "== --version y --help"
home=$(new_home usuario)
data="$home/.local/share/brelkato"
for question in --version --help; do
    answer=$(run_as_user "$home" "$root/usr/bin/brelkato" "$question")
    [ "$(printf '%s\n' "$answer" | wc -l)" -eq 1 ] || fail "brelkato $question no contesta en una linea: $answer"
    run_as_user "$home" "$root/usr/bin/brelkato-admin" "$question" >/dev/null ||
        fail "brelkato-admin $question fallo"
done
[ "$(run_as_user "$home" "$root/usr/bin/brelkato" --version)" = "brelkato $(dpkg-deb -f "$deb" Version)" ] ||
    fail "--version no da la version del paquete"
[ "$(run_as_user "$home" "$root/usr/bin/brelkato-admin" --version)" = "brelkato-admin $(dpkg-deb -f "$deb" Version)" ] ||
    fail "brelkato-admin --version no da la version del paquete"
[ -z "$(find "$home" -mindepth 1 -not -path "$home/run")" ] || fail "--version o --help escribieron: $(find "$home")"

echo "== demostracion: primera y segunda ejecucion del usuario"
launch=$(run_as_user "$home" "$root/usr/bin/brelkato-admin" demo)
[ -f "$data/brelkato.db" ] && [ -f "$data/DV_ESTADISTICAS" ] || fail "brelkato-admin demo no creo las bases en $data"
reaches_window run_as_user "$home" "$root/usr/bin/brelkato" "$launch"
[ -s "$data/consultas.dvn" ] || fail "no se escribio el archivo de mascaras en $data"
[ -z "$(find "$program" -newer "$deb")" ] || fail "se escribio en la carpeta del programa"
signed_in=$(sqlite3 "$data/brelkato.db" \
    "SELECT Usuario || '|' || Formulario || '|' || (EGRESO IS NOT NULL) FROM Control_Acceso")
[ "$signed_in" = "ADMIN|BRELKATO|1" ] || fail "el ingreso registrado no es el esperado: $signed_in"
# The second run: the same command as the first, as the README and the manual page give it.
second=$(run_as_user "$home" "$root/usr/bin/brelkato-admin" demo) || fail "la segunda ejecucion de demo fallo"
[ "$second" = "$launch" ] || fail "la segunda ejecucion de demo no da el texto de inicio: $second"
reaches_window run_as_user "$home" "$root/usr/bin/brelkato" "$second"
[ "$(sqlite3 "$data/brelkato.db" "SELECT COUNT(*) FROM Control_Acceso")" = 2 ] || fail "la segunda ejecucion no ingreso"

echo "== datos propios: base vacia y su primer usuario"
run_as_user "$home" "$root/usr/bin/brelkato-admin" nueva "$home/empresa.db" --empresa "Transportes del Sur" 2>/dev/null ||
    fail "nueva fallo"
run_as_user "$home" "$root/usr/bin/brelkato-admin" usuario "$home/empresa.db" GERENTE g1 --admin 2>/dev/null ||
    fail "usuario --admin fallo"
reaches_window run_as_user "$home" "$root/usr/bin/brelkato" \
    "@Server=sqlite;@DbName=$home/empresa.db;@Usuario=GERENTE;@Password=g1;"
# The stock shell reads and checks the program's files with the installed collation extension.
stock_sqlite() {
    sqlite3 -bail -cmd ".load $program/sqlite/brelkato-sqlite" "$@"
}
[ "$(stock_sqlite "$home/empresa.db" "SELECT COUNT(*) FROM BRELKATO")" = 0 ] || fail "la base nueva trae filas"
for base in "$home/empresa.db" "$data/brelkato.db"; do
    [ "$(stock_sqlite "$base" "PRAGMA integrity_check")" = ok ] || fail "sqlite3 no encuentra sana $base"
done
[ "$(stock_sqlite "$home/empresa.db" "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'NOMBRE'")" = "Transportes del Sur" ] ||
    fail "nueva --empresa no guardo el nombre de la empresa"
# A backup and its restore by the installed tool, as the README gives them.
run_as_user "$home" "$root/usr/bin/brelkato-admin" respaldar "$home/empresa.db" "$home/copia.db" 2>/dev/null ||
    fail "respaldar fallo"
run_as_user "$home" "$root/usr/bin/brelkato-admin" usuario "$home/empresa.db" CAJERO c1 2>/dev/null || fail "usuario fallo"
run_as_user "$home" "$root/usr/bin/brelkato-admin" restaurar "$home/copia.db" "$home/empresa.db" 2>/dev/null ||
    fail "restaurar fallo"
[ "$(stock_sqlite "$home/empresa.db" "SELECT group_concat(Nombre) FROM TA_USUARIOS")" = GERENTE ] ||
    fail "restaurar no devolvio la base respaldada"

echo "== nada se copia de la carpeta del programa"
chmod u+w "$program"
printf 'EMPRESA / SRV01,EMPRESA,EMPRESA,CIFRADA,SRV01\r\n' >"$program/BASES.TXT"
chmod a-w "$program" "$program/BASES.TXT"
home=$(new_home otro_usuario)
data="$home/.local/share/brelkato"
launch=$(run_as_user "$home" "$root/usr/bin/brelkato-admin" demo)
reaches_window run_as_user "$home" "$root/usr/bin/brelkato" "$launch"
[ -z "$(find "$data" -iname bases.txt)" ] || fail "se copio BASES.TXT de la carpeta del programa"
chmod u+w "$program"
rm "$program/BASES.TXT"

echo "== quien puede escribir en la carpeta del programa no escribe en ella"
# Root when the test runs as root; otherwise the owner of the scratch tree, given write access.
chmod -R u+w "$root/usr"
touch "$work/antes"
home="$work/administrador"
mkdir -p "$home/run"
chmod 700 "$home/run"
launch=$(run_for "$home" "$root/usr/bin/brelkato-admin" demo)
reaches_window run_for "$home" "$root/usr/bin/brelkato" "$launch"
[ -f "$home/.local/share/brelkato/brelkato.db" ] || fail "la demostracion no quedo en la carpeta de datos"
written=$(find "$program" -newer "$work/antes")
[ -z "$written" ] || fail "se escribio en la carpeta del programa: $written"

echo "== dpkg -i, uso como root, dpkg -r"
# A scratch root with its own dpkg database: the machine's packages are not touched.
system="$work/sistema"
mkdir -p "$system/var/lib/dpkg/info" "$system/var/lib/dpkg/updates"
touch "$system/var/lib/dpkg/status"
force=(--force-depends --force-script-chrootless --force-bad-path)
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
dpkg --root="$system" "${force[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg no pudo instalar el paquete"
}
home="$work/root_del_sistema"
mkdir -p "$home/run"
chmod 700 "$home/run"
launch=$(run_for "$home" "$system/usr/bin/brelkato-admin" demo)
reaches_window run_for "$home" "$system/usr/bin/brelkato" "$launch"
dpkg --root="$system" "${force[@]}" -r brelkato >>"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg no pudo quitar el paquete"
}
for folder in usr/lib/brelkato usr/share/brelkato usr/share/doc/brelkato; do
    [ ! -e "$system/$folder" ] || fail "dpkg -r dejo $folder: $(find "$system/$folder")"
done
! grep -q "not empty" "$work/dpkg.log" || fail "dpkg -r no pudo quitar una carpeta: $(cat "$work/dpkg.log")"

echo "instalacion correcta"
