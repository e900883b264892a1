#!/usr/bin/env bash
# Builds the plug-ins and installs them into this user's plug-in folders, then builds
# krellform-render and renders its demonstration signal through the installed VST3.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

krellform_require_packages "${KRELLFORM_BUILD_PACKAGES[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKRELLFORM_BUILD_TESTS=OFF -DKRELLFORM_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target Krellform_VST3 Krellform_VST Krellform_LV2 Krellform_CLAP --parallel "$(krellform_jobs)"

artefacts="$build/packaging/Krellform_artefacts/Release"
vst3_dir="$HOME/.vst3"
vst_dir="$HOME/.vst"
lv2_dir="$HOME/.lv2"
clap_dir="$HOME/.clap"
mkdir -p "$vst3_dir" "$vst_dir" "$lv2_dir" "$clap_dir"
rm -rf "$vst3_dir/Krellform.vst3" "$lv2_dir/Krellform.lv2"
cp -R "$artefacts/VST3/Krellform.vst3" "$vst3_dir/"
cp "$artefacts/VST/Krellform.so" "$vst_dir/"
cp -R "$artefacts/LV2/Krellform.lv2" "$lv2_dir/"
cp "$artefacts/CLAP/Krellform.clap" "$clap_dir/"

echo
echo "Installed:"
echo "  VST3: $vst3_dir/Krellform.vst3"
echo "  VST2: $vst_dir/Krellform.so"
echo "  LV2:  $lv2_dir/Krellform.lv2"
echo "  CLAP: $clap_dir/Krellform.clap"

# The main job: the render tool hosting the plug-in just installed.
cmake --build "$build" --target krellform-render --parallel "$(krellform_jobs)"
demo="$root/build/krellform-demo.wav"
# The demonstration never replaces a file: an earlier install's goes first.
rm -f "$demo"
echo
"$build/tools/render/krellform-render" --plugin "$vst3_dir/Krellform.vst3" --set drive=12 --set drive2=6 "$demo"
echo
echo "Demonstration rendered through the installed VST3 (drive 12 dB, drive 2 6 dB): $demo"
echo "Render your own files with: $build/tools/render/krellform-render [options] INPUT.wav OUTPUT.wav (--help lists the options)"
