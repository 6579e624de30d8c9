#!/usr/bin/env bash
# Installs the built deliverables for the current user alone, without root:
# everything below ~/.local (program in ~/.local/bin, shared data in
# ~/.local/share), and links in ~/.vst3 and ~/.vst, the folders hosts scan for a
# user's plug-ins. The plug-ins find their shared data through the links.
#   install-user.sh [build folder]          install (default build/release)
#   install-user.sh --remove [build folder] remove what the install put there
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
remove=0
if [ "${1:-}" = "--remove" ]; then remove=1; shift; fi
build="$(realpath "${1:-$root/build/release}")"
prefix="$HOME/.local"
manifest="$prefix/share/rackweave/install_manifest.txt"

if [ "$remove" = 1 ]; then
  [ -f "$manifest" ] || { echo "install-user: nothing installed ($manifest is missing)" >&2; exit 1; }
  while IFS= read -r f; do rm -f "$f"; done < "$manifest"
  rm -rf "$prefix/lib/vst3/Rackweave.vst3" "$prefix/share/Application Support/Tallowmere/Rackweave/Images"
  for link in "$HOME/.vst3/Rackweave.vst3" "$HOME/.vst/libRackweave.so"; do [ -L "$link" ] && rm -f "$link"; done
  rm -f "$manifest"
  echo "install-user: removed"
  exit 0
fi

cmake --install "$build" --prefix "$prefix"
mkdir -p "$(dirname "$manifest")" "$HOME/.vst3" "$HOME/.vst"
cp "$build/install_manifest.txt" "$manifest"
ln -sfn "$prefix/lib/vst3/Rackweave.vst3" "$HOME/.vst3/Rackweave.vst3"
ln -sfn "$prefix/lib/vst/libRackweave.so" "$HOME/.vst/libRackweave.so"
echo "install-user: installed below $prefix, plug-ins linked into ~/.vst3 and ~/.vst"
