#!/bin/sh
# The builds people make, the installed copy and the package: install_test.sh BUILD_DIR SOURCE_DIR.
# A packager's build (Release, GCC, under /usr) and a clang build, neither with -Werror, must
# print no warning; the package build is installed into a fresh directory, its files checked,
# run away from the build tree, and made into a Debian package that lintian passes.
set -eu
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

# Without MALERIK_WERROR, as a distribution builds: warnings are shown, and there must be none.
build() {
  dir=$1; shift
  "$@" -S "$src" -B "$work/$dir" -G Ninja -DMALERIK_BENCH=OFF >"$work/$dir.log" 2>&1 ||
    { cat "$work/$dir.log"; fail "$dir: cmake failed"; }
  cmake --build "$work/$dir" >>"$work/$dir.log" 2>&1 || { tail -40 "$work/$dir.log"; fail "$dir: the build failed"; }
  if grep -q 'warning:' "$work/$dir.log"; then
    grep -B2 -A6 'warning:' "$work/$dir.log" | head -60
    fail "$dir: the build warns"
  fi
}
# (A packager's own hardening flags, among them a _FORTIFY_SOURCE of its own choice: the
# project's are added only where those lack them.)
build release env CXXFLAGS="-g -O2 -D_FORTIFY_SOURCE=3 -fstack-protector-strong" \
  cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DMALERIK_HARDENING=ON
if command -v clang++ >/dev/null; then
  build clang env CC=clang CXX=clang++ cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
elif [ -n "${CI:-}" ]; then
  fail "clang is needed in CI"
fi
rm -rf "$work/clang"
b="$work/release"

prefix="$work/root"
DESTDIR="$prefix" cmake --install "$b" >/dev/null
for f in bin/malerik bin/malerik-convert share/malerik/grafik/VGA.DRV share/malerik/grafik/TRIPLEX.FNT \
         share/malerik/grafik/SMALL.FNT share/malerik/grafik/SANS.FNT share/malerik/grafik/GOTHIC.FNT \
         share/applications/malerik.desktop share/icons/hicolor/scalable/apps/malerik.svg \
         share/icons/hicolor/16x16/apps/malerik.png share/icons/hicolor/256x256/apps/malerik.png \
         share/mime/packages/malerik.xml share/metainfo/io.github.malerik.malerik.metainfo.xml \
         share/doc/malerik/copyright share/doc/malerik/changelog.gz share/doc/malerik/NEWS.md \
         share/doc/malerik/README.md share/doc/malerik/docs/screenshot.png share/doc/malerik/docs/QUIRKS.md \
         share/man/man1/malerik.1.gz share/man/man1/malerik-convert.1.gz; do
  [ -s "$prefix/usr/$f" ] || fail "missing after install: $f"
done
# What the README links is there beside it.
for link in $(grep -o '](docs/[^)]*)' "$prefix/usr/share/doc/malerik/README.md" | sed 's/^](//; s/)$//'); do
  [ -e "$prefix/usr/share/doc/malerik/$link" ] || fail "the installed README links $link, which is not installed"
done
# Built for /usr, the program looks for its data there (its compile command says so).
grep -o 'MALERIK_DATA_DIR=[^ ]*' "$b/compile_commands.json" | grep -q '/usr/share/malerik\\' ||
  fail "the package's build does not look in /usr/share/malerik"
# The man pages as mandoc reads them: nothing to say.
if command -v mandoc >/dev/null; then
  for page in malerik malerik-convert; do
    out=$(zcat "$prefix/usr/share/man/man1/$page.1.gz" | mandoc -Tlint 2>&1 || true)
    [ -z "$out" ] || fail "mandoc -Tlint $page.1: $out"
  done
fi
# And as man shows them in a terminal of 80 columns: no table wider than that.
if command -v man >/dev/null; then
  for page in malerik malerik-convert; do
    out=$(MANWIDTH=80 man -l "$prefix/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
    [ -z "$out" ] || fail "man $page at 80 columns: $out"
  done
fi
# Without its data the title screen could not be drawn and the status would be 1; with it,
# the script runs out on the working screen: 3. A shot shows the title's stroked font.
cd "$work"
printf 'wait 5\nshot title.png\nkey 13\nwait 5\n' | "$prefix/usr/bin/malerik" --headless --script - && status=0 || status=$?
[ "$status" -eq 3 ] || fail "installed program ended with $status"
[ -s title.png ] || fail "no shot from the installed program"
# The installed window module is found (SDL's dummy driver opens a window nowhere), and a
# headless run does not load SDL.
ls "$prefix"/usr/lib/*/malerik/malerik-window.so >/dev/null 2>&1 || ls "$prefix"/usr/lib/malerik/malerik-window.so >/dev/null ||
  fail "the window module is not installed"
SDL_VIDEODRIVER=dummy HOME="$work" XDG_STATE_HOME="$work/state" timeout -s TERM 2 "$prefix/usr/bin/malerik" \
  2>"$work/window.err" || true
! grep -q 'cannot load the window' "$work/window.err" || { cat "$work/window.err"; fail "the installed program finds no window"; }
! ldd "$prefix/usr/bin/malerik" | grep -q SDL || fail "the program loads SDL when it starts"
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  (cd "$b" && cpack -G DEB -B "$work/deb" >/dev/null)
  deb=$(ls "$work"/deb/*.deb)
  dpkg-deb -c "$deb" | grep >/dev/null './usr/bin/malerik$' || fail "package lacks the program"
  dpkg-deb -c "$deb" | grep >/dev/null './usr/share/malerik/grafik/GOTHIC.FNT$' || fail "package lacks the fonts"
  dpkg-deb -c "$deb" | grep >/dev/null './usr/share/applications/malerik.desktop$' || fail "package lacks the desktop entry"
  # The long description as paragraphs: no line of it starts with two spaces.
  dpkg-deb -f "$deb" Description | tail -n +2 | grep -q '^  ' && fail "the long description has preformatted lines"
  # The package as Debian's own checker sees it: no error and no warning.
  if command -v lintian >/dev/null; then
    # (Its temporaries in our own directory: lintian leaves some behind.)
    mkdir -p "$work/tmp"
    TMPDIR="$work/tmp" lintian --fail-on error,warning --suppress-tags no-manual-page "$deb" || fail "lintian: see above"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/usr/share/metainfo/io.github.malerik.malerik.metainfo.xml" >/dev/null ||
      fail "appstreamcli rejects the metainfo"
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/usr/share/applications/malerik.desktop" || fail "the desktop entry is invalid"
  fi
fi
echo "built, installed and packaged"
