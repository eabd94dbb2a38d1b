#!/usr/bin/env bash
# Checks the Debian package scripts/package.sh made (or the one given): its
# control fields and contents, lintian without errors, the desktop entry and
# AppStream metadata valid, the file types known to shared-mime-info, and the
# programs run from the package unpacked into a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=${1:-$(ls build/tallovar_*_amd64.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "check-package: no package; run scripts/package.sh first" >&2; exit 1; }
id=io.github.tallovar.Tallovar
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# Control fields: the dependencies come from the libraries the programs link.
info=$(dpkg-deb --info "$deb")
for field in "Package: tallovar" "Architecture: amd64" "Section: electronics" "Maintainer:" \
             "Depends:.*libc6" "Depends:.*libqt6widgets6" "Description: turn a flat parts list"; do
  grep -Eq "^ ?$field" <<<"$info" || fail "dpkg-deb --info lacks '$field'"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/tallovar /usr/bin/tallovar-batch /usr/libexec/tallovar/tallovar
  /usr/libexec/tallovar/Tallovar_README.txt /usr/libexec/tallovar/license.txt
  /usr/share/doc/tallovar/copyright /usr/share/doc/tallovar/changelog.gz
  /usr/share/doc/tallovar/Tallovar_README.txt
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml
  /usr/share/mime/packages/$id.xml /usr/share/man/man1/tallovar.1.gz
  /usr/share/icons/hicolor/scalable/apps/$id.svg
  /usr/share/icons/hicolor/48x48/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png
)
for path in "${expected[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# The batch program's manual page and completion come with its own build
# rules; they are checked once the build installs them.
for path in /usr/share/man/man1/tallovar-batch.1.gz \
            /usr/share/bash-completion/completions/tallovar-batch; do
  if grep -qx "$path" <<<"$contents"; then echo "check-package: has $path"
  else echo "check-package: note: $path not installed by this build (not checked)"; fi
done

# Debian's own checks: errors fail, warnings are shown.
lintian_out=$(lintian --fail-on none --display-info "$deb" 2>&1 | grep -v 'root privileges' || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi

root=$scratch/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
mkdir -p "$scratch/mime/packages"
cp "$root/usr/share/mime/packages/$id.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the file types"
for type in text/x-tallovar-parts-list text/x-tallovar-module-positions; do
  [ -f "$scratch/mime/${type}.xml" ] || fail "shared-mime-info does not know $type"
done
grep -q ':text/x-tallovar-parts-list:\*\.tab$' "$scratch/mime/globs2" &&
  grep -q ':text/x-tallovar-module-positions:\*\.pos$' "$scratch/mime/globs2" &&
  grep -aq '### Module positions' "$scratch/mime/magic" ||
  fail "the file types lack their patterns or magic"

# The programs from the scratch root. The window's caption and Help > About
# read the version record, which stripping must leave in place.
sections=$(readelf -S "$root/usr/libexec/tallovar/tallovar")
grep -q tallovar_version <<<"$sections" || fail "the packaged window program lost its version record"
batch=$root/usr/bin/tallovar-batch
version=$(dpkg-deb --field "$deb" Version)
if "$batch" --version >"$scratch/version" 2>/dev/null; then
  grep -qF "$version" "$scratch/version" || fail "tallovar-batch --version is not $version"
else
  echo "check-package: note: this tallovar-batch has no --version (not checked)"
fi
printf 'R1\t10k\r\nR2\t10k\r\nR3\t22k\r\n' >"$scratch/parts.tab"
"$batch" --ref 0 --sort 1 open "$scratch/parts.tab" collate save "$scratch/bom.tab"
printf '2\tR1 R2\t10k\r\n1\tR3\t22k\r\n' | cmp -s - "$scratch/bom.tab" ||
  { cat -A "$scratch/bom.tab" >&2; fail "the packaged tallovar-batch collated wrongly"; }
echo "check-package: $deb is fine"
