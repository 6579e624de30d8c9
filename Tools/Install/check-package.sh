#!/usr/bin/env bash
# Installs a Rackweave Debian package on a clean Debian 12 root (made with
# debootstrap from the machine's own package sources) and checks it as a user's
# DAW would see it:
#   1. Ardour 7's VST3 and VST scanners find both plug-ins in their standard
#      folders (/usr/lib/vst3, /usr/lib/vst);
#   2. the installed VST3 plug-in, hosted by rackweave-plugin-host with no
#      RACKWEAVE_* variable set, logs in to a rack simulator and builds a unit's
#      panel from the pictures the package installed (a screenshot is written).
# Needs root (debootstrap, chroot, mounts).
#   check-package.sh <rackweave.deb> <build folder> <pictures folder>
# The build folder supplies the test peers (rack simulator, web stand-in, the
# plug-in host and rkw_xdrive); none of them is put into the package.
set -euo pipefail
deb="$(realpath "$1")" build="$(realpath "$2")" pictures="$(realpath -m "$3")"
root_src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/rackweave"
base="$cache/debian12-minbase.tar.gz"
mkdir -p "$cache" "$pictures"

say() { echo "check-package: $*"; }
fail() { say "FAILED: $*" >&2; exit 1; }
# How a program that did not succeed ended, from its exit status.
ended() {
  if [ "$1" -eq 124 ]; then echo "ran out of its time"
  elif [ "$1" -gt 128 ]; then echo "was killed by signal $(($1 - 128)) (SIG$(kill -l "$(($1 - 128))"))"
  else echo "exited with status $1"; fi
}

# ---- a clean Debian 12 root ------------------------------------------------------
# The mirror is the one this machine's apt already uses.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || fail "no Debian package source configured on this machine"
command -v debootstrap > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap > /dev/null
if [ ! -s "$base" ]; then
  say "making a Debian 12 base system (once; kept in $base)"
  scratch="$(mktemp -d)"
  debootstrap --variant=minbase bookworm "$scratch" "$mirror" > "$cache/debootstrap.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap.log"; fail "debootstrap failed"; }
  tar -C "$scratch" -czf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$scratch"
fi

target="$(mktemp -d /var/tmp/rackweave-check.XXXXXX)"
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount -l "$m" 2> /dev/null || true; done
  rm -rf --one-file-system "$target"
}
trap cleanup EXIT
tar -C "$target" -xzf "$base"
cp /etc/apt/sources.list.d/*.sources "$target/etc/apt/sources.list.d/" 2> /dev/null || true
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$target/etc/apt/sources.list"
cp /etc/resolv.conf "$target/etc/resolv.conf" 2> /dev/null || true
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$target/$m"; mounted=("$target/$m" "${mounted[@]}")
done
in_root() { chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

say "installing $(basename "$deb") and the checking tools"
cp "$deb" "$target/tmp/rackweave.deb"
in_root bash -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -q > /tmp/apt.log 2>&1 &&
  apt-get install -y -q --no-install-recommends /tmp/rackweave.deb ardour xvfb xauth python3 \
    fonts-liberation2 fonts-dejavu-core libxtst6 >> /tmp/apt.log 2>&1' \
  || { tail -n 30 "$target/tmp/apt.log"; fail "the package did not install"; }
for f in /usr/lib/vst3/Rackweave.vst3/Contents/x86_64-linux/Rackweave.so /usr/lib/vst/libRackweave.so /usr/bin/Rackweave \
         /usr/share/applications/rackweave.desktop \
         "/usr/share/Application Support/Tallowmere/Rackweave/Images/Equipment/UA_1176/ua1176_bg.png"; do
  [ -e "$target$f" ] || fail "the package did not install $f"
done
say "installed: $(in_root dpkg-query -W -f='${Package} ${Version}, depends: ${Depends}' rackweave)"

# ---- 1. Ardour's scanners, over the standard folders --------------------------------
# As Ardour does at its plug-in scan: each scanner runs on every bundle or
# library in the folders it searches by default, and writes Ardour's cache; a
# headless Ardour session then lists both from that cache and instantiates them.
scan_folders() { # scanner, find arguments, folders...
  local scanner="$1" pattern="$2"; shift 2
  local f
  for folder in "$@"; do
    [ -d "$target$folder" ] || continue
    for f in $(cd "$target" && find ".$folder" -maxdepth 1 -name "$pattern" | sed 's/^\.//'); do
      local status=0
      in_root env LD_LIBRARY_PATH=/usr/lib/ardour7 HOME=/root "/usr/lib/ardour7/$scanner" "$f" 2>&1 \
        | sed 's/^/  '"$scanner"' | /' || status=$?
      [ "$status" -eq 0 ] || fail "$scanner on $f $(ended "$status")"
    done
  done
}
scan_folders ardour-vst3-scanner '*.vst3' /usr/lib/vst3 /usr/local/lib/vst3 /root/.vst3
scan_folders ardour-vst-scanner '*.so' /usr/lib/vst /usr/local/lib/vst /usr/lib/lxvst /usr/local/lib/lxvst /root/.vst /root/.lxvst
cat > "$target/tmp/rackweave-in-ardour.lua" <<'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session ("/tmp/rackweave-check-session", "check", 48000)
assert (s, "no session")
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
  if p.name == "Rackweave" then print ("listed", ARDOUR.PluginType.name (p.type), p.path) end
end
for _, t in ipairs ({ ARDOUR.PluginType.VST3, ARDOUR.PluginType.LXVST }) do
  local p = ARDOUR.LuaAPI.new_plugin (s, "Rackweave", t, "")
  print ("instantiated", ARDOUR.PluginType.name (t), p:isnil () and "no" or "yes")
end
close_session ()
LUA
status=0
listing=$(in_root bash -c 'cd /tmp && timeout 300 ardour7-lua /tmp/rackweave-in-ardour.lua 2>&1') || status=$?
echo "$listing" | { grep -E '^(listed|instantiated) ' || true; } | sed 's/^/  ardour7-lua | /'
[ "$status" -eq 0 ] || { echo "$listing" | tail -n 20; fail "Ardour's headless session $(ended "$status")"; }
for line in "listed VST3 /usr/lib/vst3/Rackweave.vst3/Contents/x86_64-linux/Rackweave.so" \
            "listed VST2 /usr/lib/vst/libRackweave.so" "instantiated VST3 yes" "instantiated VST2 yes"; do
  echo "$listing" | grep -qxF "$line" || { echo "$listing" | tail -n 20; fail "Ardour: no '$line'"; }
done
say "Ardour's scanners find both plug-ins in /usr/lib/vst3 and /usr/lib/vst, and a session instantiates both"

# ---- 2. a panel inside the installed plug-in --------------------------------------
tools="$target/opt/rackweave-check"
mkdir -p "$tools/scenarios" "$tools/web"
cp "$build/Tools/RackSim/rackweave-racksim" "$build/Tools/PluginHost/rackweave-plugin-host" \
   "$build/Tools/XDrive/rkw_xdrive" "$tools/"
cp "$root_src/Tools/RackSim/scenarios/equipment-tab.json" "$tools/scenarios/"
cp "$root_src/Tools/WebStandIn/web_standin.py" "$root_src/Tools/WebStandIn/demo-accounts.json" "$tools/web/"
cp "$root_src/Tools/Install/panel-in-host.sh" "$tools/"
in_root bash /opt/rackweave-check/panel-in-host.sh /opt/rackweave-check /tmp/pictures \
  || { cp -r "$target/tmp/pictures/." "$pictures/" 2> /dev/null || true; fail "no panel with its pictures in the installed plug-in"; }
cp -r "$target/tmp/pictures/." "$pictures/"
say "passed: pictures in $pictures"
