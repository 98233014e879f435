#!/bin/sh
# Rebuilds the media fixtures of the bin's tests (run in this folder; needs ffmpeg).
set -e
ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -ac 2 -shortest clip.mp4
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 1 -c:a pcm_s16le tone.wav
# A 1080p movie with sound, for the bin's thumbnails at full size.
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=1 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
  -c:v libx264 -preset veryfast -crf 30 -pix_fmt yuv420p -g 25 -c:a aac -ac 2 -shortest clip1080.mp4
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=1 -frames:v 1 still.png
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=1 -frames:v 1 still.tga
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=1 -frames:v 1 still.tif
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=1 -frames:v 1 -pix_fmt gbrpf32le still.exr
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=10 -frames:v 10 -start_number 1 shot_%03d.png
# 4 KB of fixed junk that only looks like a movie by its name.
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 37 + 11) % 256 for i in range(4096)))" > garbage.mp4
printf 'Not media.\n' > notes.txt
# A movie whose sound is noise (no two stretches alike), and the same sound recorded apart:
# 0.5 s later, at another rate, in a WAV.
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=25:duration=1.5 -f lavfi -i anoisesrc=d=1.5:c=pink:r=48000:a=0.4:seed=7 \
  -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -ac 1 -shortest take.mp4
ffmpeg -v error -y -f lavfi -i anoisesrc=d=1.5:c=pink:r=48000:a=0.4:seed=7 -af adelay=500,apad=pad_dur=0.2 \
  -ar 22050 -ac 1 -c:a pcm_s16le take_delayed.wav
# Two audio streams, the second titled; six channels of float samples; a short HEVC movie.
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=25:duration=0.4 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.4 \
  -f lavfi -i sine=frequency=660:sample_rate=32000:duration=0.4 -map 0:v -map 1:a -map 2:a -c:v libx264 -pix_fmt yuv420p \
  -c:a:0 pcm_s16le -c:a:1 aac -b:a:1 128k -ac:a:1 2 -metadata:s:a:1 title=Commentary two_audio.mkv
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.05 \
  -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -c:a pcm_f32le six_float.wav
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=25:duration=0.2 -c:v libx265 -x265-params log-level=none -pix_fmt yuv420p hevc.mp4
