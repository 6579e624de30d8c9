#!/usr/bin/env bash
# Builds the plug-in validator from a source folder the user provides (its
# release 1.0.2 is the one the plug-ins are checked with), against Debian's
# JUCE 7.0.5 and fst-dev's VST 2.4 headers. Nothing is downloaded.
#
#   Tools/Pluginval/build-pluginval.sh SOURCE_DIR BUILD_DIR
#
# The validator's CMakeLists gets a branch that takes the installed JUCE
# instead of fetching one. It is compiled against a copy of JUCE's modules
# with two faults of JUCE 7.0.5's hosting side mended:
# - the VST 2.4 speaker-arrangement block is sized for the headers'
#   open-ended array: JUCE assumes the SDK's fixed array of eight and
#   corrupts its heap in prepareToPlay otherwise;
# - the message-manager lock, with the patch the product's own build applies
#   (cmake/patches/juce_events-*): a thread that got the lock could free it
#   (a stack object) while the message thread was still signalling it, which
#   wrote into that thread's stack. The validator takes that lock for every
#   parameter call, so a plug-in with many parameters crashed it at random (a
#   segfault in WaitableEvent::wait, or glibc's mutex assertions) in its
#   parameter tests.
# The binary ends up in BUILD_DIR/pluginval_artefacts/Release/pluginval.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(realpath "$1")
build=$(mkdir -p "$2" && realpath "$2")
[[ -f "$src/CMakeLists.txt" && -d "$src/Source" ]] || { echo "$src is not the validator's source folder" >&2; exit 2; }

system_modules=/usr/share/juce/modules
system_cmake=$(dirname "$(find /usr/lib -path '*cmake/JUCE-7.0.5/JUCEConfig.cmake' -print -quit)")
[[ -d "$system_modules" && -d "$system_cmake" ]] || { echo "JUCE 7.0.5 (juce-modules-source) is not installed" >&2; exit 2; }
[[ -f /usr/include/ladspa.h && -d /usr/include/lv2 ]] || { echo "the validator needs ladspa-sdk and lv2-dev" >&2; exit 2; }
[[ -d /usr/include/pluginterfaces/vst2.x ]] || echo "warning: fst-dev not found, the VST 2.4 host may not build" >&2

# 1. The installed JUCE, once: take it when the fetch is switched off.
if ! grep -q 'find_package(JUCE CONFIG REQUIRED)' "$src/CMakeLists.txt"; then
    python3 - "$src/CMakeLists.txt" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
old = "if(PLUGINVAL_FETCH_JUCE)\n    add_subdirectory(modules/juce)\nendif()"
new = ("if(PLUGINVAL_FETCH_JUCE)\n    add_subdirectory(modules/juce)\nelse()\n"
       "    find_package(JUCE CONFIG REQUIRED)\n    find_package(PkgConfig REQUIRED)\n"
       "    pkg_check_modules(JUCE_SYSLIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)\n"
       "endif()")
if old not in text:
    sys.exit("the fetch switch is not where it is expected; patch the CMakeLists by hand")
text = text.replace(old, new)
anchor = "target_link_libraries(pluginval PRIVATE\n    juce::juce_audio_devices"
if anchor not in text:
    sys.exit("the link line is not where it is expected; patch the CMakeLists by hand")
text = text.replace(anchor, "if(NOT PLUGINVAL_FETCH_JUCE)\n    target_link_libraries(pluginval PRIVATE PkgConfig::JUCE_SYSLIBS)\nendif()\n\n" + anchor)
open(path, "w").write(text)
PY
fi

# 2. A copy of the modules with the fixes; a copy made before a fix was added
#    gets it now.
modules="$build/juce-modules"
if [[ ! -d "$modules" ]]; then
    cp -r "$system_modules" "$modules.tmp"
    mv "$modules.tmp" "$modules"
fi
python3 - "$modules" <<'PY'
import os, sys
modules = sys.argv[1]
fixes = [
    ("juce_audio_processors/format_types/juce_VSTCommon.h",
     "auto arrangementSize = (size_t) (jmax (8, numChannels) - 8) * sizeof (Vst2::VstSpeakerProperties)\n"
     "                                    + sizeof (Vst2::VstSpeakerArrangement);",
     "auto arrangementSize = offsetof (Vst2::VstSpeakerArrangement, speakers)\n"
     "                                    + (size_t) jmax (8, numChannels) * sizeof (Vst2::VstSpeakerProperties);"),
]
for relative, old, new in fixes:
    path = os.path.join(modules, relative)
    text = open(path).read()
    if new in text:
        continue
    if text.count(old) != 1:
        sys.exit(f"{relative}: the code to mend is not where it is expected")
    open(path, "w").write(text.replace(old, new))
PY

# The events module gets the product's own patches (cmake/patches), on a
# fresh copy of the installed module. The product's other patch, to the
# processors module, mends an allocation in the plug-in side of VST3 and
# leaves the validator's own fixes above in place.
rm -rf "$modules/juce_events"
cp -r "$system_modules/juce_events" "$modules/juce_events"
for patch_file in "$here"/../../cmake/patches/juce_events-*.patch; do
    patch -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -r - -s -d "$modules/juce_events" -i "$patch_file"
done

# 3. A JUCE package configuration that names the copy.
config="$build/juce-cmake"
rm -rf "$config"
cp -r "$system_cmake" "$config"
sed -i "s|$system_modules|$modules|g" "$config/JUCEConfig.cmake"

export VST2_SDK_DIR=/usr/include
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUGINVAL_FETCH_JUCE=OFF \
      -DJUCE_DIR="$config" > "$build/configure.log"
cmake --build "$build" -j"${PLUGINVAL_JOBS:-6}"
echo "$build/pluginval_artefacts/Release/pluginval"
