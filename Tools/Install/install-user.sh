#!/usr/bin/env bash
# Installs the built deliverables for the current user alone, without root:
# everything below ~/.local (program in ~/.local/bin, shared data in
# ~/.local/share), and links in ~/.vst3 and ~/.vst, the folders hosts scan for a
# user's plug-ins. The plug-ins find their shared data through the links.
# It first builds what it installs (both plug-ins, the program, the panel
# pictures) in the build folder, installs into a staging folder, and only then
# puts the files in place: a build or an install that fails leaves nothing
# behind. The files and links it placed and the folders it made are recorded,
# and --remove takes away exactly those (a folder only once it is empty).
#   install-user.sh [build folder]          build and install (default build/release)
#   install-user.sh --remove [build folder] remove what the install put there
#   RACKWEAVE_JOBS   parallel build jobs (default: number of cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
remove=0
if [ "${1:-}" = "--remove" ]; then remove=1; shift; fi
build="$(realpath -m "${1:-$root/build/release}")"
prefix="$HOME/.local"
record="$prefix/share/rackweave"
manifest="$record/install_manifest.txt"   # every file and link placed, one a line
made="$record/install_folders.txt"        # every folder the install made, one a line
targets=(Rackweave_VST3 Rackweave_VST Rackweave_Standalone rkw_image_pack)
links=("$HOME/.vst3/Rackweave.vst3" "$HOME/.vst/libRackweave.so")

say() { echo "install-user: $*"; }
fail() { echo "install-user: $*" >&2; exit 1; }

# Removes the listed files and links, then the listed folders that are empty,
# deepest first: what the user keeps there stays, with its folder.
remove_listed() { # files list, folders list
  local f d
  while IFS= read -r f; do [ -n "$f" ] && rm -f -- "$f"; done < "$1"
  LC_ALL=C sort -r "$2" | while IFS= read -r d; do [ -n "$d" ] && rmdir -- "$d" 2> /dev/null || true; done
}

if [ "$remove" = 1 ]; then
  if [ ! -f "$manifest" ]; then
    # An install of an earlier version of this script that failed left its
    # bundle's empty folders behind.
    if [ -d "$prefix/lib/vst3/Rackweave.vst3" ] && [ -z "$(find "$prefix/lib/vst3/Rackweave.vst3" ! -type d -print -quit)" ]; then
      find "$prefix/lib/vst3/Rackweave.vst3" -depth -type d -empty -delete
      say "nothing was installed; removed the empty folders of a failed install ($prefix/lib/vst3/Rackweave.vst3)"
      exit 0
    fi
    fail "nothing installed ($manifest is missing)"
  fi
  lists="$(mktemp -d)"
  trap 'rm -rf "$lists"' EXIT
  cp "$manifest" "$lists/files"
  if [ -f "$made" ]; then
    cp "$made" "$lists/folders"
  else
    # A record of an earlier version: its files, and the two trees it filled.
    : > "$lists/folders"
    rm -rf "$prefix/lib/vst3/Rackweave.vst3" "$prefix/share/Application Support/Tallowmere/Rackweave/Images"
    for link in "${links[@]}"; do [ -L "$link" ] && rm -f "$link"; done
  fi
  # The record goes first, so that its folder can go with the others.
  rm -f "$manifest" "$made"
  remove_listed "$lists/files" "$lists/folders"
  rmdir "$record" 2> /dev/null || true
  say "removed"
  exit 0
fi

# ---- build ----------------------------------------------------------------------
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build folder. Build one first:
  bash Tools/run-demo.sh        (or: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release)
then run this script again; it builds the plug-ins it installs itself. Nothing was installed."
if grep -q '^RACKWEAVE_BUILD_PLUGINS:BOOL=OFF' "$build/CMakeCache.txt"; then
  fail "$build was configured with -DRACKWEAVE_BUILD_PLUGINS=OFF: it has no plug-ins to install. Nothing was installed."
fi
say "building ${targets[*]} in $build"
cmake --build "$build" -j "${RACKWEAVE_JOBS:-$(nproc)}" --target "${targets[@]}" \
  || fail "the build of ${targets[*]} in $build failed (its errors are above). Nothing was installed."

# ---- install into a staging folder ----------------------------------------------
stage="$(mktemp -d)"
# Everything placed (for the record), what this run added (undone on failure:
# what an earlier install had placed stays, overwritten), the folders it made.
placed="$stage.placed" added="$stage.added" folders="$stage.folders"
: > "$placed"; : > "$added"; : > "$folders"
committed=0
# cmake writes its own list into the build folder: a system install's list
# there stays as it was.
build_manifest="$build/install_manifest.txt" kept_manifest=""
if [ -f "$build_manifest" ]; then
  kept_manifest="$stage.build-manifest"
  cp -p "$build_manifest" "$kept_manifest"
fi
finish() {
  if [ "$committed" != 1 ]; then
    remove_listed "$added" "$folders"
    rm -f "$manifest.new" "$made.new"
  fi
  if [ -n "$kept_manifest" ]; then mv -f "$kept_manifest" "$build_manifest"; else rm -f "$build_manifest"; fi
  rm -rf "$stage" "$stage.log" "$placed" "$added" "$folders"
  return 0
}
trap finish EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" > "$stage.log" 2>&1 \
  || { cat "$stage.log" >&2; fail "installing from $build failed (above). Nothing was installed."; }

# ---- put it in place ----------------------------------------------------------------
make_folder() { # folder
  local d="$1" parent
  [ -d "$d" ] && return 0
  [ -e "$d" ] || [ -L "$d" ] && fail "$d is in the way of a folder of the install. Nothing was installed."
  parent="$(dirname "$d")"
  make_folder "$parent"
  mkdir -- "$d" || fail "cannot make $d. Nothing was installed."
  echo "$d" >> "$folders"
}
place() { # staged path, target
  if [ -d "$2" ] && [ ! -L "$2" ]; then fail "$2 is a folder in the way of a file of the install. Nothing was installed."; fi
  echo "$2" >> "$placed"
  [ -e "$2" ] || [ -L "$2" ] || echo "$2" >> "$added"
  cp -P --preserve=mode,timestamps -- "$1" "$2" || fail "cannot write $2. Nothing was installed."
}
make_folder "$record"
while IFS= read -r -d '' d; do make_folder "${d#"$stage"}"; done < <(find "$stage" -mindepth 1 -type d -print0)
while IFS= read -r -d '' f; do place "$f" "${f#"$stage"}"; done < <(find "$stage" ! -type d -print0)
for link in "${links[@]}"; do
  make_folder "$(dirname "$link")"
  if [ -e "$link" ] && [ ! -L "$link" ]; then fail "$link is in the way of the plug-in's link. Nothing was installed."; fi
  echo "$link" >> "$placed"
  [ -L "$link" ] || echo "$link" >> "$added"
done
ln -sfn "$prefix/lib/vst3/Rackweave.vst3" "${links[0]}"
ln -sfn "$prefix/lib/vst/libRackweave.so" "${links[1]}"

# A second install keeps what the first one made, so that --remove still takes it away.
[ -f "$manifest" ] && cat "$manifest" >> "$placed"
[ -f "$made" ] && cat "$made" >> "$folders"
LC_ALL=C sort -u "$placed" -o "$placed"
LC_ALL=C sort -u "$folders" -o "$folders"
cp "$placed" "$manifest.new" && mv -f "$manifest.new" "$manifest"
cp "$folders" "$made.new" && mv -f "$made.new" "$made"
committed=1
say "installed below $prefix, plug-ins linked into ~/.vst3 and ~/.vst"
