#!/usr/bin/env bash
# The Debian package as CPack builds it: named and versioned as the project,
# holding exactly what `cmake --install` installs, with every library the
# programs load covered by its computed dependencies, its maintainer scripts,
# and nothing lintian calls an error.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"${CPACK:-cpack}" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack could not build the package" >&2; exit 1; }
debs=("$work/out/"*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one package: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

version=$(sed -n 's/.*<software[^>]* version="\([^"]*\)".*/\1/p' "$source_dir/data/config.xml")
architecture=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "qx-v9_${version}_${architecture}.deb" ] || fail "package file named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = qx-v9 ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), config.xml says $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"

# The files: the same as an install into /usr, all of them under /usr.
DESTDIR=$work/tree "${CMAKE:-cmake}" --install "$build_dir" --prefix /usr >/dev/null
(cd "$work/tree" && find . -type f | sed 's|^\./|/|' | sort) >"$work/installed.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" >&2 || fail "the package holds other files than cmake --install installs"
grep -v '^/usr/' "$work/packaged.txt" >&2 && fail "files outside /usr"
for file in /usr/bin/qx-v9 /usr/bin/qxv9ctl /usr/bin/qxv9-virtual-mouse /usr/share/qx-v9/config.xml \
    /usr/lib/udev/rules.d/70-qx-v9.rules /usr/share/applications/qx-v9.desktop /usr/share/doc/qx-v9/copyright; do
  grep -qx "$file" "$work/packaged.txt" || fail "$file is not in the package"
done

# Dependencies: every shared library a packaged program needs belongs to a
# package the Depends field names.
read -r -a depends <<<"$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ')"
[ ${#depends[@]} -gt 0 ] || fail "no dependencies"
dpkg-deb -x "$deb" "$work/unpacked"
for program in "$work/unpacked/usr/bin/"*; do
  for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    owners=$(dpkg -S "*/$soname" 2>/dev/null | cut -d: -f1 | sort -u)
    [ -n "$owners" ] || { fail "$(basename "$program") needs $soname, which no installed package holds"; continue; }
    covered=no
    for owner in $owners; do
      for dependency in "${depends[@]}"; do
        [ "$owner" = "$dependency" ] && covered=yes
      done
    done
    [ $covered = yes ] || fail "$(basename "$program") needs $soname ($owners), not in Depends: ${depends[*]}"
  done
done

# The typefaces the window draws its texts in, recommended.
for font in fonts-open-sans fonts-noto-cjk; do
  dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/ //g' | grep -qx "$font" || fail "Recommends lacks $font"
done

# The maintainer scripts that reload the udev rules, in the package and sound.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  [ -x "$work/control/$script" ] || { fail "no executable $script"; continue; }
  sh -n "$work/control/$script" || fail "$script is not a valid shell script"
  grep -q "udevadm control --reload-rules" "$work/control/$script" || fail "$script does not reload the udev rules"
done
[ ! -e "$work/control/conffiles" ] || fail "conffiles would stay behind after a removal"

# lintian: errors fail, warnings are shown.
if command -v lintian >/dev/null; then
  status=0
  report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
  grep -v "running with root privileges" <<<"$report" >&2 || true
  [ $status -eq 0 ] || fail "lintian reports errors"
else
  fail "lintian is missing (installed by scripts/deps.sh)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks of the package" >&2
  exit 1
fi
echo "$(basename "$deb"): files as installed, Depends: ${depends[*]}"
