#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary DESTDIR, then the
# installed programs, run from there, must find config.xml, the language files
# and the skin under share/qx-v9 and behave exactly like the build tree's.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The resource folder must come from where the program lies, nothing else.
unset QXV9_RESOURCE_DIR

root=$work/root
DESTDIR=$root "${CMAKE:-cmake}" --install "$build_dir" --prefix /usr >/dev/null
usr=$root/usr

# The resources are the source's, whole.
diff -r "$source_dir/data/language" "$usr/share/qx-v9/language" || fail "language files differ"
diff -r "$source_dir/data/skin" "$usr/share/qx-v9/skin" || fail "skin differs"
cmp "$source_dir/data/config.xml" "$usr/share/qx-v9/config.xml" || fail "config.xml differs"
for page in qx-v9 qxv9ctl qxv9-virtual-mouse; do
  gzip -dc "$usr/share/man/man1/$page.1.gz" | cmp - "$source_dir/data/man/$page.1" || fail "manual page $page differs"
done

# --version prints config.xml's version.
version=$(sed -n 's/.*<software[^>]* version="\([^"]*\)".*/\1/p' "$source_dir/data/config.xml")
[ -n "$version" ] || fail "no version in config.xml"
for program in qx-v9 qxv9ctl; do
  said=$("$usr/bin/$program" --version) || fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version said '$said', not '$program $version'"
done

# The installed rules are the ones qxv9ctl makes from the installed config.xml.
rules=$("$usr/bin/qxv9ctl" udev-rules) || fail "qxv9ctl udev-rules failed"
[ -n "$rules" ] && diff <(printf '%s\n' "$rules") "$usr/lib/udev/rules.d/70-qx-v9.rules" \
  || fail "qxv9ctl udev-rules differs from the installed rules"

# What the desktop reads of the launcher entry and the metainfo.
desktop_entry=$usr/share/applications/qx-v9.desktop
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate rejects the launcher entry"
appstreamcli validate --no-net "$usr/share/metainfo/"*.metainfo.xml >/dev/null \
  || { appstreamcli validate --no-net "$usr/share/metainfo/"*.metainfo.xml; fail "appstreamcli rejects the metainfo"; }
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  [ -f "$usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon.png"
done
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"

# The window as the launcher starts it (the entry's Exec, found on PATH),
# with the installed virtual mouse; its pictures of every page must be those
# of the build tree's window, byte for byte: a missing skin picture or
# language text shows.
run_window() {  # NAME BIN_DIR [COMMAND...]
  local name=$1 bin=$2
  shift 2
  local home=$work/$name
  mkdir -p "$home/.config" "$home/run" "$home/shots"
  chmod 700 "$home/run"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
  export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
  "$bin/qxv9-virtual-mouse" --kind cable </dev/null >"$home/mouse.log" 2>&1 &
  pids+=($!)
  local mouse=$!
  for _ in $(seq 200); do
    [ -S "$home/run/qx-v9/devices/cable.sock" ] && break
    sleep 0.05
  done
  [ -S "$home/run/qx-v9/devices/cable.sock" ] || { cat "$home/mouse.log" >&2; fail "$name: the virtual mouse did not start"; }
  QXV9_REPORT=1 QXV9_SCREENSHOT_DIR=$home/shots timeout 60 "$@" >"$home/report.txt" 2>"$home/errors.txt" \
    || fail "$name: the window ended with status $?"
  kill "$mouse" 2>/dev/null || true
  wait "$mouse" 2>/dev/null || true
  for milestone in read ready; do
    grep -qx "$milestone" "$home/report.txt" \
      || { cat "$home/report.txt" "$home/errors.txt" >&2; fail "$name: the window never reported '$milestone'"; }
  done
}

exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry")
read -r -a command <<<"$exec_line"
found=$(PATH="$usr/bin:$PATH" command -v "${command[0]}") || true
[ "$found" = "$usr/bin/qx-v9" ] || fail "the launcher entry's Exec '$exec_line' is not the installed qx-v9 (found '$found')"
PATH="$usr/bin:$PATH" run_window installed "$usr/bin" "${command[@]}"
run_window built "$build_dir/bin" "$build_dir/bin/qx-v9"

pages=0
for picture in "$work/built/shots/"*.png; do
  page=$(basename "$picture")
  pages=$((pages + 1))
  cmp -s "$picture" "$work/installed/shots/$page" || fail "the installed window's $page differs from the build tree's"
done
[ "$pages" -gt 0 ] || fail "the build tree's window saved no pictures"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks of the installed program" >&2
  exit 1
fi
echo "installed into a DESTDIR: resources, versions, udev rules, entries and $pages pages as built"
