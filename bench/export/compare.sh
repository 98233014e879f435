#!/usr/bin/env bash
# The batch export of scenarios a, b and c (see RenderClientExportBench.cpp) against the ffmpeg
# program on the same inputs, in the same run, interleaved (ours, ours' client alone, ffmpeg,
# ours, ...):
#   a  the footage and the WAV to MP4. ffmpeg encodes them with the x264 settings of the
#      scenario's preset as our encoder applies them: preset medium, High profile, level 5.2,
#      9.6 Mbit/s target, 14.4 Mbit/s peak with a 28.8 Mbit buffer, a key frame every 2 s,
#      4:2:0 BT.709, AAC at 192 kbit/s; x264 picks its own thread count in both.
#   b  the ten-layer shot (the footage, three stills and six planes, moving, scaling and fading)
#      and the WAV to MP4, against ffmpeg's encode of a: the goal compares the shot's export with
#      the plain encode of the footage.
#   c  the ten-layer shot to an RGB PNG sequence at zlib level 6. ffmpeg draws the same layers
#      with a filter graph (black, the footage scaled 1.00 -> 0.90 about the centre, three RGBA
#      stills and six planes scaled, moved and faded as in the shot) and writes PNG at level 6.
#   p  b exported through the export panel, shown with its preview as a user watches it (bench_export
#      --panel: its render client started first, then from the queue's start to the task's end),
#      against the batch export of b and its render client alone; no ffmpeg. The verdict takes the
#      lower of the two ratios.
# Each peer runs RUNS times (default 5); the medians of frames/s, their ratio against the goal
# (a: 0.8x, b: 0.5x, c: 5x, p: 0.95x) and the load average before and after (/proc/loadavg) are
# printed.
# Ours is the built editor's batch export, ZavoraDazezov --export q.cveq --output r.csv, started
# fresh each run as a user starts it (its editor's start counts); beside it the render client
# alone (bench_export --client: from the start message to the end, as the editor drives it).
# Other work on the machine slows both peers: read the ratios with the load beside them.
#
# Usage: bench/export/compare.sh [a] [b] [c] [p]  (a, b and c by default)
# Environment: BUILD (build folder, default ./build), EDITOR_PROGRAM (the editor to time, default
# the build's; its render client is the one beside it), RUNS (default 5), FRAMES (default 150
# for a and b, 90 for c).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
RUNS=${RUNS:-5}
editor=${EDITOR_PROGRAM:-$build/ZavoraDazezov}
prepare=$build/bench/export/bench_export
scenarios=${*:-a b c}

display=()
if [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset")
fi

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# The filter graph of scenario c for `frames` frames (inputs: 0 footage, 1-3 stills).
graph_c() {
    local frames=$1
    awk -v n="$frames" 'BEGIN {
        T = (n - 1) / 30; if (T <= 0) T = 1; d = n / 30
        split("E6194B 3CB44B FFE119 4363D8 F58231 911EB4", colour, " ")
        printf "color=c=black:s=1920x1080:r=30:d=%g,format=rgba[bg];", d
        printf "[0:v]format=rgba,scale=w=trunc(1920*(1-0.1*min(t\\,%g)/%g)/2)*2:h=trunc(1080*(1-0.1*min(t\\,%g)/%g)/2)*2:eval=frame[l0];", T, T, T, T
        printf "[bg][l0]overlay=x=(W-w)/2:y=(H-h)/2:eval=frame:shortest=1[b0];"
        for (i = 1; i <= 9; ++i) {
            s0 = 0.20 + 0.05 * i; s1 = 0.80 - 0.05 * i; a = 0.35 + 0.05 * i
            x0 = 200 + 180 * (i - 1); y0 = 300 + 60 * ((i - 1) % 4)
            x1 = 1720 - 180 * (i - 1); y1 = 780 - 60 * ((i - 1) % 4)
            if (i <= 3) src = sprintf("[%d:v]format=rgba", i)
            else src = sprintf("color=c=0x%s:s=1920x1080:r=30:d=%g,format=rgba", colour[i - 3], d)
            s = sprintf("(%g+(%g)*min(t\\,%g)/%g)", s0, s1 - s0, T, T)
            fade = i % 2 ? "in" : "out"
            printf "%s,scale=w=max(2\\,trunc(1920*%s)):h=max(2\\,trunc(1080*%s)):eval=frame,", src, s, s
            printf "colorchannelmixer=aa=%g,fade=t=%s:st=0:d=%g:alpha=1[l%d];", a, fade, T, i
            printf "[b%d][l%d]overlay=x=%g+(%g)*min(t\\,%g)/%g-w/2:y=%g+(%g)*min(t\\,%g)/%g-h/2:eval=frame:shortest=1", \
                i - 1, i, x0, x1 - x0, T, T, y0, y1 - y0, T, T
            printf (i < 9 ? "[b%d];" : ",format=rgb24[out]"), i
        }
    }'
}

for s in $scenarios; do
    case $s in
    a) frames=${FRAMES:-150}; goal=0.8 ;;
    b) frames=${FRAMES:-150}; goal=0.5 ;;
    c) frames=${FRAMES:-90}; goal=5.0 ;;
    p) frames=${FRAMES:-150}; goal=0.95 ;;
    *) echo "unknown scenario $s" >&2; exit 2 ;;
    esac
    work=$(mktemp -d)
    output=$work/ours-out
    shot=$s
    [ "$s" = p ] && shot=b
    if ! "${display[@]}" "$prepare" --prepare "$shot" "$frames" "$work" "$output"; then
        echo "scenario $s could not be prepared" >&2
        rm -rf "$work"
        continue
    fi
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    [ "$s" = c ] && graph_c "$frames" >"$work/graph.txt"
    before=$(loadavg)
    ours=() alone=() theirs=()
    for run in $(seq 1 "$RUNS"); do
        rm -rf "$output" "$work/r.csv" "$work/ff"
        [ "$s" = c ] && mkdir -p "$output"
        start=$(now)
        env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
            XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/runtime" \
            ZD_MACHINE_REGISTRY_DIR="$work/registry" ZD_AUDIO_OUTPUT=null ZD_STARTUP_RECORD=1 QT_QPA_PLATFORM=xcb \
            "${display[@]}" "$editor" --export "$work/q.cveq" --output "$work/r.csv" >"$work/editor.log" 2>&1
        code=$?
        end=$(now)
        if [ "$s" = c ]; then
            got=$(find "$output" -maxdepth 1 -name '*.png' | wc -l)
        else
            got=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
                -of csv=p=0 "$output" 2>/dev/null | head -n1 | tr -dc 0-9)
        fi
        if [ "$code" -ne 0 ] || [ "${got:-0}" -ne "$frames" ]; then
            echo "our run $run of $s does not count (exit $code, ${got:-0} frames)" >&2
        else
            ours+=("$(awk -v f="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", f / (b - a) }')")
        fi
        got=$(env XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" ZD_AUDIO_OUTPUT=null \
            QT_QPA_PLATFORM=xcb "${display[@]}" "$prepare" --client "$shot" "$frames" "$work" 2>/dev/null | tail -n1)
        if [ -n "$got" ]; then
            alone+=("$got")
        else
            echo "the client alone did not run $s (run $run)" >&2
        fi
        if [ "$s" = p ]; then
            got=$(env ZD_AUDIO_OUTPUT=null QT_QPA_PLATFORM=xcb "${display[@]}" "$prepare" --panel b "$frames" "$work" \
                2>/dev/null | tail -n1)
            if [ -n "$got" ]; then
                theirs+=("$got")
            else
                echo "the export through the panel did not run (run $run)" >&2
            fi
            printf '%s run %d: batch %s frames/s (client alone %s), through the panel %s frames/s\n' "$s" "$run" \
                "${ours[-1]:-none}" "${alone[-1]:-none}" "${theirs[-1]:-none}" >&2
            continue
        fi
        start=$(now)
        if [ "$s" != c ]; then
            ffmpeg -v error -y -i "$work/footage.mp4" -i "$work/tone.wav" -frames:v "$frames" \
                -t "$(awk -v f="$frames" 'BEGIN { print f / 30 }')" -c:v libx264 -preset medium -profile:v high \
                -level 5.2 -b:v 9600k -maxrate 14400k -bufsize 28800k -g 60 -pix_fmt yuv420p \
                -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a aac -b:a 192k "$work/ffmpeg.mp4"
            code=$?
        else
            mkdir -p "$work/ff"
            ffmpeg -v error -y -i "$work/footage.mp4" \
                -loop 1 -framerate 30 -i "$work/still0.png" -loop 1 -framerate 30 -i "$work/still1.png" \
                -loop 1 -framerate 30 -i "$work/still2.png" -filter_complex_script "$work/graph.txt" -map '[out]' \
                -frames:v "$frames" -c:v png -compression_level 6 "$work/ff/%04d.png"
            code=$?
        fi
        end=$(now)
        if [ "$code" -ne 0 ]; then
            echo "ffmpeg run $run of $s failed" >&2
        else
            theirs+=("$(awk -v f="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", f / (b - a) }')")
        fi
        printf '%s run %d: ours %s frames/s (client alone %s), ffmpeg %s frames/s\n' "$s" "$run" "${ours[-1]:-none}" \
            "${alone[-1]:-none}" "${theirs[-1]:-none}" >&2
    done
    after=$(loadavg)
    if [ "$s" = p ] && [ "${#ours[@]}" -gt 0 ] && [ "${#theirs[@]}" -gt 0 ] && [ "${#alone[@]}" -gt 0 ]; then
        o=$(printf '%s\n' "${ours[@]}" | median)
        t=$(printf '%s\n' "${theirs[@]}" | median)
        c=$(printf '%s\n' "${alone[@]}" | median)
        # The verdict takes the lower of the two ratios: against the batch export as a user starts
        # it (its editor's start counts) and against its render client alone (the same render
        # without the editor, the panel and the preview).
        awk -v n="$frames" -v o="$o" -v c="$c" -v t="$t" -v g="$goal" -v r="$RUNS" -v b="$before" -v e="$after" 'BEGIN {
            low = t / o < t / c ? t / o : t / c
            printf "p (%d frames, medians of %d): through the panel %.2f frames/s, batch %.2f (client alone %.2f), ratio %.2fx (against the client alone %.2fx; goal %.2fx%s); load average %s before, %s after\n", \
                n, r, t, o, c, t / o, t / c, g, (low >= g ? ", met" : ", not met"), b, e
        }'
    elif [ "${#ours[@]}" -gt 0 ] && [ "${#theirs[@]}" -gt 0 ]; then
        o=$(printf '%s\n' "${ours[@]}" | median)
        t=$(printf '%s\n' "${theirs[@]}" | median)
        c=0
        [ "${#alone[@]}" -gt 0 ] && c=$(printf '%s\n' "${alone[@]}" | median)
        against=$([ "$s" = b ] && echo "ffmpeg's a" || echo ffmpeg)
        awk -v s="$s" -v n="$frames" -v o="$o" -v c="$c" -v t="$t" -v g="$goal" -v r="$RUNS" -v b="$before" \
            -v e="$after" -v w="$against" 'BEGIN {
            printf "%s (%d frames, medians of %d): ours %.2f frames/s (client alone %.2f), %s %.2f frames/s, ratio %.2fx (client alone %.2fx; goal %.1fx%s); load average %s before, %s after\n", \
                s, n, r, o, c, w, t, o / t, c / t, g, (o / t >= g ? ", met" : ", not met"), b, e
        }'
    fi
    rm -rf "$work"
done
