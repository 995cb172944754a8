#!/usr/bin/env bash
# A reception station as its IT installs it, run from a folder outside the sources with nothing
# pointing back into the checkout or the build tree: the demo plant created, the library loaded on
# its session, a certificate printed to PDF and the demo's reader frames read into reception 800.
# Usage: installed_host_test.sh tree|package BUILD_TREE SOURCE_TREE
#   tree:    cmake --install of the build tree into a temporary prefix (stripped)
#   package: the Debian package made from the build tree, unpacked with dpkg-deb -x
set -euo pipefail
mode=$1
tree=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kovra-installed-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$mode" in
  tree)
    cmake --install "$tree" --prefix "$work/root/usr" --strip >/dev/null
    ;;
  package)
    (cd "$tree" && cpack -G DEB -B "$work/deb" >/dev/null)
    deb=$(ls "$work"/deb/kovra_*_*.deb)
    dpkg-deb -x "$deb" "$work/root"
    ;;
  *) fail "unknown mode $mode" ;;
esac
root=$work/root
host=$root/usr/bin/kovra-host
[ -x "$host" ] || fail "no kovra-host in the installed tree"
for f in usr/lib/kovra/libkovraext.so usr/share/kovra/plantdb/triggers.sql usr/share/doc/kovra/copyright; do
  compgen -G "$root/$f" >/dev/null || fail "$f is not installed"
done
# No installed file names the sources or the build tree.
if grep -rlF -e "$src" -e "$tree" "$root" >/dev/null; then
  fail "installed files name the checkout: $(grep -rlF -e "$src" -e "$tree" "$root" | head -3)"
fi

# A clean environment: no setting of the checkout, a private temporary folder, a folder of its own.
unset KOVRA_PLANTDB_DIR KOVRA_LIBRARY KOVRA_PASTA_ESTACAO
mkdir -p "$work/station" "$work/tmp"
export TMPDIR=$work/tmp
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
cd "$work/station"
KOVRA_DB_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
export KOVRA_DB_PASSWORD

"$host" --version | grep -Eq '^kovra-host [0-9]+\.[0-9]+ \(commit [0-9a-f]+' || fail "--version: $("$host" --version)"
"$host" init-db plant.db --demo >/dev/null
"$host" run plant.db --user KOVRA --company 1 >/dev/null
"$host" print ex_impressao_certificado_sanitario_marunde --db plant.db --orders 7001,7002 --document 555 \
  --out certificado >/dev/null
pdf=certificado/ex_impressao_certificado_sanitario_marunde-555.pdf
[ -s "$pdf" ] || fail "no certificate PDF"
pdftotext "$pdf" - | grep -q PICANHA || fail "the certificate PDF does not list the shipment"

{
  echo "00000201001789100000101100214503261210012087"
  echo "00000201002789100000101100208003261210011087"
  echo "00000201003789100000102800249503261211006087"
  echo "00000201004789100000103500251003261211004110"
} > leitor-800.txt
"$host" reception plant.db --user KOVRA --open 800 --reader-frames leitor-800.txt --station KOVRA-DEMO \
  --unattended --print-labels 1 --labels etiquetas.out --screenshot recepcao-800.png >/dev/null
items=$(echo "SELECT COUNT(*) N FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800" \
  | "$host" sql plant.db | grep -Eo '^[[:space:]]*[0-9]+[[:space:]]*$' | tr -d ' ')
[ "$items" = 4 ] || fail "reception 800 holds '$items' items, not 4"
labels=$(grep -c '\^XZ' etiquetas.out || true)
[ "$labels" = 4 ] || fail "$labels labels on the printer port, not 4"
echo "installed ($mode): certificate printed, 4 items and 4 labels in reception 800"
