#!/usr/bin/env bash
# Draws the environment maps shipped with the editor into the folder given as the only argument
# (made when missing): "Container Blur.jpg", a soft longitude-latitude picture of four colours
# from ffmpeg's gradients source, blurred. A file already there is left alone unless --force is
# given.
set -euo pipefail
force=0
folder=""
for arg in "$@"; do
  case "$arg" in
    --force) force=1 ;;
    *) folder="$arg" ;;
  esac
done
if [ -z "$folder" ]; then
  echo "usage: make_environment_maps.sh [--force] <environment maps folder>" >&2
  exit 2
fi
mkdir -p "$folder"
target="$folder/Container Blur.jpg"
if [ -f "$target" ] && [ "$force" = 0 ]; then
  exit 0
fi
# Written beside the target and renamed, so that a failed run never leaves half a picture.
partial="$folder/.Container Blur.partial.jpg"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "gradients=s=1024x512:c0=0x1e3a5f:c1=0xd8c8a0:c2=0x6a8caf:c3=0x3a2a1a:nb_colors=4:seed=7:duration=1,gblur=sigma=24" \
  -frames:v 1 -q:v 3 "$partial"
mv -f "$partial" "$target"
