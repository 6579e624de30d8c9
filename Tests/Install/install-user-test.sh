#!/usr/bin/env bash
# Tools/Install/install-user.sh in a scratch HOME, on a built build folder:
#  - it asks the build for what it installs, installs it all, and --remove
#    then leaves HOME as it found it (the folders it made go, a folder the
#    user already had stays with the user's file in it);
#  - a build that fails, an install that fails at its end and a file in the
#    way of a folder of the install each end with a message and leave nothing
#    of the install behind; a second install over the first is removed whole;
#  - a folder that is no configured build says what to build.
# cmake is reached through a stand-in on PATH that records the calls, builds
# nothing (the folder is built) and fails where a case asks it to.
#   install-user-test.sh <build folder> <source root>
set -euo pipefail
build="$1" root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="$root/Tools/Install/install-user.sh"

fail() { echo "install-user-test: $*" >&2; exit 1; }

mkdir -p "$work/bin"
cat > "$work/bin/cmake" << EOF
#!/usr/bin/env bash
echo "\$*" >> "$work/cmake-calls"
case "\$1" in
  --build)
    [ "\${FAIL_AT:-}" = build ] && { echo "simulated build failure" >&2; exit 1; }
    exit 0 ;;
  --install)
    "$(command -v cmake)" "\$@" || exit \$?
    [ "\${FAIL_AT:-}" = install ] && { echo "simulated failure at the end of the install" >&2; exit 1; }
    exit 0 ;;
esac
exec "$(command -v cmake)" "\$@"
EOF
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"

# Every path below a home, one a line, sorted.
tree() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
# Runs the script in a home; its output goes to $work/out.
run() { # home, arguments...
  local home="$1"; shift
  HOME="$home" bash "$script" "$@" > "$work/out" 2>&1
}

installed=(
  ".local/bin/Rackweave"
  ".local/lib/vst3/Rackweave.vst3/Contents/x86_64-linux/Rackweave.so"
  ".local/lib/vst/libRackweave.so"
  ".local/share/applications/rackweave.desktop"
  ".local/share/Application Support/Tallowmere/Rackweave/Images/Equipment"
)

# ---- install, install again, remove ---------------------------------------------
home="$work/home"
mkdir -p "$home/.local/bin"
echo "the user's own" > "$home/.local/bin/own-tool"
before="$(tree "$home")"
: > "$work/cmake-calls"
run "$home" "$build" || { cat "$work/out"; fail "the install failed"; }
grep -qx -- "--build $build -j [0-9]* --target Rackweave_VST3 Rackweave_VST Rackweave_Standalone rkw_image_pack" "$work/cmake-calls" \
  || fail "the install did not build what it installs: $(cat "$work/cmake-calls")"
for f in "${installed[@]}"; do [ -e "$home/$f" ] || fail "not installed: ~/$f"; done
[ -x "$home/.local/bin/Rackweave" ] || fail "the program is not executable"
[ "$(readlink "$home/.vst3/Rackweave.vst3")" = "$home/.local/lib/vst3/Rackweave.vst3" ] || fail "no VST3 link in ~/.vst3"
[ -f "$home/.vst/libRackweave.so" ] || fail "the link in ~/.vst leads nowhere"
grep -q "$work" "$build/install_manifest.txt" 2> /dev/null && fail "the build folder's install_manifest.txt now lists the staging folder"
run "$home" "$build" || { cat "$work/out"; fail "the second install failed"; }
run "$home" --remove "$build" || { cat "$work/out"; fail "--remove failed"; }
grep -q "install-user: removed" "$work/out" || fail "--remove said: $(cat "$work/out")"
after="$(tree "$home")"
[ "$after" = "$before" ] || fail "--remove left: $(diff <(echo "$before") <(echo "$after") | grep '^>' | head -20)"
run "$home" --remove "$build" && fail "a second --remove found something to remove"
grep -q "nothing installed" "$work/out" || fail "a second --remove said: $(cat "$work/out")"
echo "install-user-test: installed, installed again and removed"

# ---- failures leave nothing ---------------------------------------------------------
for fault in build install in-the-way; do
  home="$work/home-$fault"
  mkdir -p "$home"
  [ "$fault" = in-the-way ] && { mkdir -p "$home/.local/lib"; echo "not a folder" > "$home/.local/lib/vst"; }
  before="$(tree "$home")"
  if [ "$fault" = in-the-way ]; then run "$home" "$build" && fail "$fault: the install succeeded"
  else FAIL_AT="$fault" run "$home" "$build" && fail "$fault: the install succeeded"; fi
  grep -q "Nothing was installed" "$work/out" || fail "$fault: the message was: $(cat "$work/out")"
  case "$fault" in
    build) said="the build of Rackweave_VST3 Rackweave_VST Rackweave_Standalone rkw_image_pack in $build failed" ;;
    install) said="installing from $build failed" ;;
    in-the-way) said="$home/.local/lib/vst is in the way of a folder of the install" ;;
  esac
  grep -qF "$said" "$work/out" || fail "$fault: the message does not say \"$said\": $(cat "$work/out")"
  after="$(tree "$home")"
  [ "$after" = "$before" ] || fail "$fault: a failed install left: $(diff <(echo "$before") <(echo "$after") | grep '^>' | head -20)"
  echo "install-user-test: a failed $fault left nothing behind"
done

# ---- no build folder ------------------------------------------------------------------
run "$work/home-build" "$work/no-build" && fail "an install from no build folder succeeded"
grep -q "is not a configured build folder" "$work/out" && grep -q "run-demo.sh" "$work/out" \
  || fail "no build folder: the message was: $(cat "$work/out")"
echo "install-user-test: passed"
