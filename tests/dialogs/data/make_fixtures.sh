#!/bin/sh
# Rebuilds the footage of the Start panel's tests (run in this folder; needs ffmpeg).
set -e
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -pix_fmt yuv420p clip.mp4
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 3 seq_%03d.png
