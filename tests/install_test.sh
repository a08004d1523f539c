#!/bin/sh
# Installs the build into a fresh prefix, checks the files, runs the installed program away
# from the build tree, and builds the Debian package.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
for f in bin/malerik bin/malerik-convert share/malerik/grafik/VGA.DRV share/malerik/grafik/TRIPLEX.FNT \
         share/malerik/grafik/SMALL.FNT share/malerik/grafik/SANS.FNT share/malerik/grafik/GOTHIC.FNT \
         share/applications/malerik.desktop share/icons/hicolor/scalable/apps/malerik.svg \
         share/icons/hicolor/16x16/apps/malerik.png share/icons/hicolor/256x256/apps/malerik.png \
         share/mime/packages/malerik.xml share/metainfo/io.github.malerik.Malerik.metainfo.xml \
         share/doc/malerik/copyright share/doc/malerik/changelog.gz \
         share/man/man1/malerik.1.gz share/man/man1/malerik-convert.1.gz; do
  [ -s "$prefix/usr/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# The man pages as mandoc reads them: nothing to say.
if command -v mandoc >/dev/null; then
  for page in malerik malerik-convert; do
    out=$(zcat "$prefix/usr/share/man/man1/$page.1.gz" | mandoc -Tlint 2>&1 || true)
    [ -z "$out" ] || { echo "mandoc -Tlint $page.1: $out"; exit 1; }
  done
fi
# Without its data the title screen could not be drawn and the status would be 1; with it,
# the script runs out on the working screen: 3. A shot shows the title's stroked font.
cd "$prefix"
printf 'wait 5\nshot title.png\nkey 13\nwait 5\n' | env -u MALERIK_DATA_DIR "$prefix/usr/bin/malerik" --headless --script - && status=0 || status=$?
[ "$status" -eq 3 ] || { echo "installed program ended with $status"; exit 1; }
[ -s title.png ] || { echo "no shot from the installed program"; exit 1; }
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$prefix/deb" >/dev/null)
  deb=$(ls "$prefix"/deb/*.deb)
  dpkg-deb -c "$deb" | grep -q './usr/bin/malerik$' || { echo "package lacks the program"; exit 1; }
  dpkg-deb -c "$deb" | grep -q './usr/share/malerik/grafik/GOTHIC.FNT$' || { echo "package lacks the fonts"; exit 1; }
  dpkg-deb -c "$deb" | grep -q './usr/share/applications/malerik.desktop$' || { echo "package lacks the desktop entry"; exit 1; }
  # The package as Debian's own checker sees it: no error and no warning.
  if command -v lintian >/dev/null; then
    # (Its temporaries in our own directory: lintian leaves some behind.)
    mkdir -p "$prefix/tmp"
    TMPDIR="$prefix/tmp" lintian --fail-on error,warning --suppress-tags no-manual-page "$deb" ||
      { echo "lintian: see above"; exit 1; }
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/usr/share/metainfo/io.github.malerik.Malerik.metainfo.xml" >/dev/null ||
      { echo "appstreamcli rejects the metainfo"; exit 1; }
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/usr/share/applications/malerik.desktop" || { echo "the desktop entry is invalid"; exit 1; }
  fi
fi
echo "installed and packaged"
