#!/usr/bin/env bash
# Installs what is missing, builds the editor into build/ with Ninja and starts it.
# Arguments are handed to the editor (a project file, "console", --export/--output).
# Set ZD_AUDIO_OUTPUT=null to run on a machine without an audio output device.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ccache shares its results between checkouts in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
build="$root/build"

"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)" --target ZavoraDazezov

# Without an installation the editor's plug-in, plug-in preset, effect preset, export preset and texture folders are
# made in the build folder and named in a registry hive of its own there; the shipped export presets are copied into
# the export preset folder, never over a file already there, and the particle textures are drawn into the texture
# folder's "Particles"; the environment maps are drawn into an environment map folder.
config_dirs="${XDG_CONFIG_DIRS:-/etc/xdg}"
if [ -z "${ZD_MACHINE_REGISTRY_DIR:-}" ] && [ ! -f "${config_dirs%%:*}/tessaro-registry/HKEY_LOCAL_MACHINE.ini" ]; then
  data="$build/run"
  mkdir -p "$data/registry" "$data/Plugins" "$data/PluginPresets" "$data/Presets" "$data/Textures" "$data/ExportPresets" \
    "$data/EnvironmentMaps"
  cp -n "$root"/resources/presets/*.cvxp "$data/ExportPresets/"
  python3 "$root/scripts/make_particle_textures.py" "$data/Textures"
  bash "$root/scripts/make_environment_maps.sh" "$data/EnvironmentMaps"
  {
    echo "[SOFTWARE]"
    for name in Plugins PluginPresets Presets Textures ExportPresets EnvironmentMaps; do
      echo "Tessaro\\Zavora%20Dazezov\\Paths\\$name=$data/$name"
    done
  } > "$data/registry/HKEY_LOCAL_MACHINE.ini"
  export ZD_MACHINE_REGISTRY_DIR="$data/registry"
fi

exec "$build/ZavoraDazezov" "$@"
