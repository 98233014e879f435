#!/usr/bin/env bash
# The render client's three scenarios (see RenderClientExportBench.cpp) exported the way a user
# does it from the command line: the built editor's batch export of a queue file,
#   ZavoraDazezov --export q.cveq --output r.csv
# timed with /usr/bin/time -v (under xvfb-run when there is no display), next to FFmpeg's own
# encode of the same footage in the same run.
#
# Usage: bench/export/run-ours.sh [a b c]      (all three by default)
# Environment: BUILD (build folder, default ./build), OUT (outputs: ours-a.mp4, ours-b.mp4,
# ours-c/), RESULTS (raw.tsv gets one row per run), RUNS (runs per scenario, default 1),
# FRAMES (default 300).
#
# raw.tsv columns: peer, scenario, run, wall s, user s, system s, CPU s, peak RSS MB, output
# bytes, frames, frames/s, exit code, first 12 hex digits of the output's MD5 (PNG bytes in name
# order). A run counts only with exit code 0 and all frames written.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
OUT=${OUT:-$build/bench-export-out}
RESULTS=${RESULTS:-$OUT}
RUNS=${RUNS:-1}
FRAMES=${FRAMES:-300}
editor=$build/ZavoraDazezov
prepare=$build/bench/export/bench_export
mkdir -p "$OUT" "$RESULTS"
scenarios=${*:-a b c}

display=()
if [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset")
fi

# "h:mm:ss" or "m:ss.ss" as seconds.
seconds() { awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"; }
field() { sed -n "s/^[[:space:]]*$1: //p" "$2" | head -n1; }

for s in $scenarios; do
    case $s in
    a) name=a_file output=$OUT/ours-a.mp4 ;;
    b) name=b_composite output=$OUT/ours-b.mp4 ;;
    c) name=c_png output=$OUT/ours-c ;;
    *) echo "unknown scenario $s" >&2; exit 2 ;;
    esac
    for run in $(seq 1 "$RUNS"); do
        work=$(mktemp -d)
        rm -rf "$output"
        [ "$s" = c ] && mkdir -p "$output"
        if ! "${display[@]}" "$prepare" --prepare "$s" "$FRAMES" "$work" "$output"; then
            echo "scenario $s could not be prepared" >&2
            rm -rf "$work"
            continue
        fi
        mkdir -p "$work/home" "$work/runtime"
        chmod 700 "$work/runtime"
        env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
            XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/runtime" \
            ZD_MACHINE_REGISTRY_DIR="$work/registry" ZD_AUDIO_OUTPUT=null ZD_STARTUP_RECORD=1 QT_QPA_PLATFORM=xcb \
            /usr/bin/time -v -o "$work/time.txt" "${display[@]}" "$editor" --export "$work/q.cveq" \
            --output "$work/r.csv" >"$work/editor.log" 2>&1
        code=$?
        wall=$(seconds "$(field 'Elapsed (wall clock) time (h:mm:ss or m:ss)' "$work/time.txt")")
        user=$(field 'User time (seconds)' "$work/time.txt")
        system=$(field 'System time (seconds)' "$work/time.txt")
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        rss=$(awk -v k="$(field 'Maximum resident set size (kbytes)' "$work/time.txt")" 'BEGIN { printf "%.0f", k / 1024 }')
        if [ "$s" = c ]; then
            frames=$(find "$output" -maxdepth 1 -name '*.png' | wc -l)
            bytes=$(find "$output" -maxdepth 1 -name '*.png' -printf '%s\n' | awk '{ t += $1 } END { print t + 0 }')
            md5=$(find "$output" -maxdepth 1 -name '*.png' -print0 | sort -z | xargs -0 -r cat | md5sum | cut -c1-12)
        else
            frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
                -of csv=p=0 "$output" 2>/dev/null | head -n1 | tr -dc 0-9)
            bytes=$(stat -c %s "$output" 2>/dev/null || echo 0)
            md5=$(md5sum "$output" 2>/dev/null | cut -c1-12)
        fi
        fps=$(awk -v f="${frames:-0}" -v w="$wall" 'BEGIN { printf "%.2f", (w > 0 ? f / w : 0) }')
        printf 'ours\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$run" "$wall" "$user" "$system" \
            "$cpu" "$rss" "$bytes" "${frames:-0}" "$fps" "$code" "${md5:-none}" | tee -a "$RESULTS/raw.tsv"
        if [ "$code" -ne 0 ] || [ "${frames:-0}" -ne "$FRAMES" ]; then
            echo "run $run of $name does not count (exit $code, $frames frames)" >&2
            sed -n '1,40p' "$work/r.csv" >&2 2>/dev/null
        fi
        # FFmpeg's own encode of the footage and the sound, as the goals compare against it.
        footage=$work/footage.mp4
        start=$(date +%s.%N)
        ffmpeg -v error -y -i "$footage" -i "$work/tone.wav" -frames:v "$FRAMES" -t "$(awk -v f="$FRAMES" 'BEGIN { print f / 30 }')" \
            -c:v libx264 -preset medium -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k "$work/ffmpeg.mp4"
        end=$(date +%s.%N)
        awk -v f="$FRAMES" -v a="$start" -v b="$end" -v ours="$fps" -v s="$s" 'BEGIN {
            plain = f / (b - a); goal = s == "a" ? 0.8 : s == "b" ? 0.5 : 0.4
            printf "%s: ours %.2f frames/s, plain ffmpeg %.2f frames/s, ratio %.2fx (goal %.1fx)\n", s, ours, plain, ours / plain, goal
        }' >&2
        rm -rf "$work"
    done
done
