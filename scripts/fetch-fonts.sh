#!/usr/bin/env bash
# Brings the Space Grotesk faces from the npm registry into third_party/fonts
# (not committed); the build compiles them into the binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/third_party/fonts/space-grotesk"
faces=(SpaceGrotesk_400Regular SpaceGrotesk_500Medium SpaceGrotesk_700Bold)

have_all=1
for f in "${faces[@]}"; do [[ -s "$dest/$f.ttf" ]] || have_all=0; done
((have_all)) && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @expo-google-fonts/space-grotesk@0.4.1 >/dev/null)
tar -xzf "$work"/expo-google-fonts-space-grotesk-0.4.1.tgz -C "$work"
mkdir -p "$dest"
for f in "${faces[@]}"; do
  cp "$work"/package/*/"$f.ttf" "$dest/"
done
cp "$work/package/LICENSE_FONT" "$dest/OFL.txt"
echo "fetch-fonts: Space Grotesk in $dest"
