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
if [ "$mode" = package ]; then
  # The private library folder is no folder of the dynamic linker's: no ldconfig call, no
  # maintainer script at all; the description is the text, without a list's ";" between lines.
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
  case "$control" in *postinst* | *postrm*) fail "the package has maintainer scripts: $control" ;; esac
  description=$(dpkg-deb -f "$deb" Description)
  case "$description" in *"
;"* | *"
 ;"*) fail "a stray ';' in the description: $description" ;; esac
  case "$description" in *"
 The extension library"*) ;; *) fail "description: $description" ;; esac
fi
# The manual page of kovra-host, as man reads it.
man_page=$root/usr/share/man/man1/kovra-host.1.gz
[ -s "$man_page" ] || fail "no manual page of kovra-host"
case "$(zcat "$man_page")" in ".TH KOVRA-HOST 1"*) ;; *) fail "the manual page is not kovra-host's" ;; esac
# The binary and the libraries: every symbol bound at load (BIND_NOW, read-only relocations) and
# glibc's checked functions compiled in. (Each tool's output is read whole: a pipe into grep -q
# would fail under pipefail when grep stops reading early.)
for elf in "$host" "$root"/usr/lib/kovra/*.so*; do
  dynamic=$(readelf -d "$elf")
  case "$dynamic" in *BIND_NOW* | *"Flags: NOW"*) ;; *) fail "$elf is not linked with -z now" ;; esac
  case "$(readelf -lW "$elf")" in *GNU_RELRO*) ;; *) fail "$elf has no read-only relocations" ;; esac
done
for elf in "$host" "$root"/usr/lib/kovra/libkovraext.so "$root"/usr/lib/kovra/libkovradb.so; do
  symbols=$(readelf --dyn-syms -W "$elf")
  symbols=${symbols//__stack_chk_fail/} # the stack protector's, not a checked function
  case "$symbols" in *_chk@*) ;; *) fail "$elf uses none of the checked functions" ;; esac
done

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
