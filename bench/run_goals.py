#!/usr/bin/env python3
"""Runs the benchmark of every interactive speed goal and prints one line per goal: the figure
(the median of the runs), the goal, whether it held, and the machine's load average while it ran.

Each benchmark program runs once per group of goals. A Google Benchmark program is given
--benchmark_repetitions (its product and baseline benchmarks interleaved at random between the
repetitions, or, in a growth table, the product and its baseline measured in turn at each size of
each repetition); a program with its own main runs as many times. A goal holds when its median
holds at a load average under 4, and in at least four of five runs (four fifths of the runs)
under more load.

    bench/run-goals.sh [--quick] [--build DIR] [--only WORD] [--list]
"""

import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# --------------------------------------------------------------------------------------------
# How a figure is read from one run's output.


def parse_tables(text):
    """The growth tables printed by bench/support/GrowthTable.h: a list of (title, rows) in the
    order printed, each row (size, measured ms, baseline ms, ratio as printed)."""
    tables = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if not re.match(r"^\s+size\s+measured ms\s+baseline ms", line):
            continue
        title = lines[i - 1].strip() if i > 0 else ""
        rows = []
        for row in lines[i + 1:]:
            m = re.match(r"^\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s", row)
            if not m:
                break
            rows.append((int(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))))
        tables.append((title, rows))
    return tables


class Table:
    """A figure from the runs' growth tables whose title starts with `title`: the ratio to the
    baseline at `size` (or on row `row`; the largest size when neither), its inverse with `rate` (a frame rate or
    throughput against the baseline's), or with `growth` the measured time's growth from the
    size before `size` to `size`."""

    def __init__(self, title, size=None, rate=False, growth=False, row=None):
        self.title, self.size, self.rate, self.growth, self.row = title, size, rate, growth, row

    def figures(self, run):
        found = [rows for title, rows in parse_tables(run["stdout"]) if title.startswith(self.title)]
        values = []
        for rows in found:
            if not rows:
                continue
            index = len(rows) - 1 if self.row is None else self.row
            if index >= len(rows):
                continue
            if self.size is not None:
                sizes = [r[0] for r in rows]
                if self.size not in sizes:
                    continue
                index = sizes.index(self.size)
            size, measured, bare, ratio = rows[index]
            if self.growth:
                if index == 0 or rows[index - 1][1] <= 0:
                    continue
                values.append(measured / rows[index - 1][1])
            elif ratio > 0:
                # The printed ratio: the times are printed rounded, the ratio from the full figures.
                values.append(1.0 / ratio if self.rate else ratio)
        return values


class Pair:
    """The ratio of two Google Benchmark results of the same repetition, by their names: the
    product's real time over the baseline's, or with `rate` the baseline's over the product's
    (a frame rate or throughput against the baseline's)."""

    def __init__(self, product, bare, rate=False):
        self.product, self.bare, self.rate = product, bare, rate

    def figures(self, run):
        times = {}
        for entry in run.get("json", {}).get("benchmarks", []):
            if entry.get("run_type") != "iteration":
                continue
            key = (entry["name"], entry.get("repetition_index", 0))
            times[key] = entry["real_time"]
        values = []
        for (name, repetition), product in sorted(times.items()):
            if name != self.product:
                continue
            bare = times.get((self.bare, repetition))
            if bare and product > 0:
                values.append(bare / product if self.rate else product / bare)
        return values


class Pattern:
    """A figure printed on a line of its own: the first group of `pattern`, every match, or with
    two groups the first over the second (with `rate` the second over the first)."""

    def __init__(self, pattern, rate=False):
        self.pattern, self.rate = re.compile(pattern, re.M), rate

    def figures(self, run):
        values = []
        for m in self.pattern.finditer(run["stdout"]):
            if m.lastindex and m.lastindex >= 2:
                a, b = float(m.group(1)), float(m.group(2))
                if a > 0 and b > 0:
                    values.append(b / a if self.rate else a / b)
            else:
                values.append(float(m.group(1)))
        return values


# --------------------------------------------------------------------------------------------
# The goals: (what, figure, comparison, goal). "<=" a ratio of times (or a growth per 10 times
# the size), ">=" a ratio of rates.


class Group:
    """One benchmark program and filter, run once for all its goals. `processes`: a Google
    Benchmark program run as many times as there are runs instead of given repetitions (its
    goals are printed by a last benchmark from the figures of those before it)."""

    def __init__(self, program, args=(), gbench=True, goals=(), timeout=1500, processes=False):
        self.program, self.args, self.goals, self.timeout = program, list(args), goals, timeout
        self.gbench = gbench and not processes


def F(filter_):
    return "--benchmark_filter=" + filter_


GROUPS = [
    Group("exporter/bench_preset_manager", gbench=False, goals=[
        ("preset Reload of 200 files / bare read and parse", Table("ExportPresetManager::Reload", 200), "<=", 3.0),
        ("CreatePropertyTree / bare rows", Table("MP4ExportPreset::CreatePropertyTree", 100), "<=", 2.0),
    ]),
    Group("dialogs/bench_dialogs", [F("BM_(RemoveDialogShown|PasteDialogShown|PlainTreeShown|RemoveDialogAccepted|"
                                      "SameCommandsInOneTransaction)/200$")], goals=[
        ("Paste Attributes dialog, 200 layers / bare proxy tree",
         Pair("BM_PasteDialogShown/200", "BM_PlainTreeShown/200"), "<=", 3.0),
        ("Remove Attributes dialog, 200 layers / bare proxy tree",
         Pair("BM_RemoveDialogShown/200", "BM_PlainTreeShown/200"), "<=", 3.0),
        ("Remove Attributes accepted / same commands in one transaction",
         Pair("BM_RemoveDialogAccepted/200", "BM_SameCommandsInOneTransaction/200"), "<=", 1.3),
    ]),
    Group("dazezov/bench_dazezov", [F("^(PresetWriteAndRead/50|BarePugixml/50|BrowserSearch/1000|"
                                      "BaselineSearch/1000)$")], goals=[
        ("effect preset of 50 instances written and read / pugixml",
         Pair("PresetWriteAndRead/50", "BarePugixml/50"), "<=", 2.5),
        ("effect search over 1,000 plug-ins / proxy filter",
         Pair("BrowserSearch/1000", "BaselineSearch/1000"), "<=", 3.0),
    ]),
    Group("glarn/bench_glarn_effects", [F("/2/")], goals=[
        ("1080p blur radius 20 / bare two-pass GLSL",
         Pair("EffectPassesBlur/2/real_time", "BareTwoPassBlur/2/real_time"), "<=", 1.3),
    ]),
    Group("glarn/bench_text_layout", [F("^(BM_LayoutDrawReadBack|BM_BareQTextLayoutAtlasQuads)/20/")], goals=[
        ("text layout, draw, read back: throughput / bare atlas quads",
         Pair("BM_LayoutDrawReadBack/20/real_time", "BM_BareQTextLayoutAtlasQuads/20/real_time", rate=True), ">=",
         0.75),
    ]),
    Group("glarn/bench_glarn_motion_blur", goals=[
        ("motion blur (a) 1080p: frame rate / bare", Table("(a) one of ten planes", 2073600, rate=True), ">=",
         0.75),
        ("motion blur (b) 1080p: frame rate / bare", Table("(b) all ten planes", 2073600, rate=True), ">=", 0.75),
        ("motion blur (c) 1080p: frame rate / bare", Table("(c) ten inner planes", 2073600, rate=True), ">=",
         0.75),
    ]),
    Group("glarn/bench_glarn_lights", goals=[
        ("lights at 1080p: frame rate / bare passes", Table("ten lit, shadowed", 2073600, rate=True), ">=", 0.75),
    ]),
    Group("composition/bench_composition", [F("BM_(RemoveLayers|DuplicateLayers|PasteLayers|SliceAllLayers|"
                                              "TreeDropMove|TreeDropCopy|DragMoveOverTheTree|ReadLayer|LayerRowsBuild|"
                                              "SelectedVisibilityClick|OpenPanel)Growth")], goals=[
        ("remove 100 of 1,000 layers / bare tree", Table("Removing a tenth of the layers", 1000), "<=", 3.0),
        ("undo of that removal / bare inserts", Table("Undoing that removal", 1000), "<=", 3.0),
        ("duplicate 100 of 1,000 layers / copies and bare inserts", Table("Duplicating a tenth", 1000), "<=",
         3.0),
        ("paste 1,000 layers / read, build, bare inserts", Table("Pasting layers, panel shown", 1000), "<=", 3.0),
        ("Slice All over 1,000 layers / copies and bare inserts", Table("Slicing every layer", 1000), "<=", 3.0),
        ("ReadLayer of 1,000 layers / pugixml", Table("Reading copied layers", 1000), "<=", 3.0),
        ("layer rows of 1,000 layers / bare rows", Table("Building and showing layer rows", 1000), "<=", 2.0),
        ("visibility click on 1,000 layers / commands pushed",
         Table("A visibility click on all selected layers", 1000), "<=", 1.5),
        ("tree drag move over 1,000 layers / row look-up", Table("A drag move of bin items over the tree", 1000),
         "<=", 2.0),
        ("DropMove of 100 layers / bare row moves", Table("Layer rows moved to the top", 100), "<=", 3.0),
        ("DropCopy of 100 layers / bare inserts", Table("Layer rows copied to the top", 100), "<=", 3.0),
        ("PasteLayers of 100 / copies inserted directly", Table("Layers pasted against their copies", 100), "<=",
         1.5),
        ("composite-shot panel open, 1,000 layers / bare tree view", Table("Opening a composite-shot panel", 1000), "<=", 3.0),
    ]),
    Group("composition/bench_composition", [F("BM_(LayerContextMenu|UpdateActions|LayerBodyDragStep|"
                                              "LayerWaveformRequest)Growth")], goals=[
        ("layer context menu, 1,000 layers / kept bare menu", Table("A layer row's context menu", 1000), "<=",
         2.0),
        ("UpdateActions after 1,000 selected / one bare query", Table("The action states after a selection", 1000),
         "<=", 30.0),
        ("body-drag step, 50 of 500 layers / frames set, rects moved",
         Table("A body-drag step of a tenth of the layers", 500), "<=", 3.0),
        ("waveform request over 1,920 pixels / bare mapped-reduce", Table("A waveform request", 1920), "<=", 1.5),
    ]),
    # One and ten pages: the goals are read at ten; a hundred would make the run several minutes longer.
    Group("options/bench_options", ["--sizes", "1,10"], gbench=False, goals=[
        ("Display page / bare mapped form", Table("Display page", 10), "<=", 2.0),
        ("OK over four pages / keys written one by one", Table("OK over four pages", 10), "<=", 1.2),
        ("Shortcuts page / bare label-and-button tree", Table("Shortcut page", 10), "<=", 1.5),
        ("Labels page / bare tree of persistent editors", Table("Labels page", 10), "<=", 2.0),
        ("Proxies & Pre-Renders page / bare mapped form", Table("Proxies & Pre-Renders page", 10), "<=", 2.0),
        ("Cache page / bare mapped form", Table("Cache page", 10), "<=", 2.0),
        ("cache use over 10,000 files / bare QDirIterator sum", Table("Cache usage measured", 10000), "<=", 1.2),
    ]),
    Group("pyxa/bench_pyxa_render", goals=[
        ("rain of 20,000 drops at 1080p / bare quads", Table("A 1080p shot of rain", 20000), "<=", 2.0),
        ("rain of 200,000 drops at 1080p / bare quads", Table("A 1080p shot of rain", 200000), "<=", 2.0),
    ]),
    Group("dialogs/bench_effect_tree_menu", gbench=False, goals=[
        ("effect menu over 1,000 effects / proxy tree", Table("Effect menu over n effects", 1000), "<=", 2.0),
    ]),
    Group("timeline/bench_keyframe_rows", [F("BM_(KeyFrameRowsRelayout|BareRowsStackAndRepaint|DragStepOf100Marks|"
                                             "DirectMovesOf100Keys)($|/50$)")], goals=[
        ("key drag step of 100 marks / direct moves", Pair("BM_DragStepOf100Marks", "BM_DirectMovesOf100Keys"),
         "<=", 3.0),
        ("RelayoutRows of 2,000 rows / bare stacked rects",
         Pair("BM_KeyFrameRowsRelayout/50", "BM_BareRowsStackAndRepaint/50"), "<=", 1.5),
    ]),
    Group("sequence/bench_sequence", [F("BM_(InsertClips|CopyAndRead|MoveClips|PasteClips|ConformToFrameRate|"
                                        "RippleDeleteClips|EditLimits)Growth")], goals=[
        ("InsertClips, 10,000 clips / bare undo macro", Table("An insert at frame 0", 10000), "<=", 4.0),
        ("InsertClips growth 1,000 -> 10,000", Table("An insert at frame 0", 10000, growth=True), "<=", 12.0),
        ("copy and read of 1,000 clips / bare serialise and parse", Table("Every clip (half of them joined", 1000),
         "<=", 3.0),
        ("MoveClips growth 1,000 -> 10,000", Table("Every clip of four tracks dragged", 10000, growth=True), "<=",
         12.0),
        ("PasteClips growth 1,000 -> 10,000", Table("Every clip of four tracks (half", 10000, growth=True), "<=",
         12.0),
        ("ConformToFrameRate, 10,000 clips / bare undo macro", Table("A conform from 25 to 50", 10000), "<=",
         4.0),
        ("RippleDeleteClips, 10,000 clips / bare undo macro", Table("A ripple delete", 10000), "<=", 4.0),
        ("EditLimits growth 1,000 -> 10,000", Table("The edit limits", 10000, growth=True), "<=", 1.5),
    ]),
    Group("sequence/bench_sequence", [F("BM_(OpenPanel|RollMove|MediaPreviewMove|ModelReset|ZoomStep|"
                                        "ZoomStepWithCurves|ClipDragMove|MediaDragMove|HeaderReset)Growth")], goals=[
        ("sequence panel open, 1,000 clips / bare views", Table("Opening the panel over N clips", 1000), "<=",
         2.0),
        ("roll move, 1,000 clips / bare rects moved", Table("One move of a rolling edit", 1000), "<=", 1.5),
        ("preview move of 20 entries / bare rects moved", Table("One move of a media drag of 20", 250), "<=",
         2.0),
        ("model reset, 5,000 clips / bare scene", Table("A model reset of N clips", 5000), "<=", 2.0),
        ("zoom step, 5,000 clips / bare scene", Table("One zoom step of the video timeline over N", 5000), "<=",
         1.5),
        ("50-clip drag move / bare rects moved", Table("One move of a drag of 50", 250), "<=", 1.5),
        ("validated media drag move / bare look-up", Table("One validated media drag move", 250), "<=", 2.0),
        ("header reset of 100 tracks / bare proxy widgets", Table("A model reset of N tracks", 100), "<=", 1.5),
        ("header reset growth per 10x tracks", Table("A model reset of N tracks", 1000, growth=True), "<=", 12.0),
        ("zoom step with curves, 2,000 clips / same clips, no curves", Table("One zoom step of the audio timeline", 2000),
         "<=", 1.5),
    ]),
    Group("media/bench_project_shot_import", gbench=False, goals=[
        ("project import of two shots / LoadProject alone", Table("Importing two composite shots", 5), "<=",
         1.5),
    ]),
    Group("prerender/bench_camera_data", gbench=False, goals=[
        ("CreateComposition of 260 KB / bare read and split",
         Table("Camera tracking scene import, by file bytes", row=1), "<=", 4.0),
        ("FBX export and import of 1,000 frames / bare write and assimp",
         Table("Camera FBX export and import", 1000), "<=", 2.0),
    ]),
    Group("editors/bench_model3d_preview", [F("BM_Model3D(PreviewPaint|DiffuseColourEdit)Growth")], goals=[
        ("3D model preview paint / bare GL paint", Table("One 500 x 500 preview paint", row=2), "<=", 1.5),
        ("Diffuse Color edit to repaint / bare lit paint", Table("\"Diffuse Color\" edit", 10), "<=", 1.5),
    ]),
    Group("editors/bench_editors", [F("BM_(MaterialsTabGrowth|TrackThroughManager/100|BareDecodeAndTrack/100)")], goals=[
        ("Materials tab of 10 materials / bare spin-box tree", Table("Materials tab shown", 10), "<=", 2.0),
        ("100-frame track through the manager: rate / bare decode and track",
         Pair("BM_TrackThroughManager/100/real_time", "BM_BareDecodeAndTrack/100/real_time", rate=True), ">=", 0.8),
    ]),
    Group("editors/bench_grade", goals=[
        ("grading: Curves lookup 1080p / bare GLSL", Table("Curves' master lookup", row=2), "<=", 1.3),
        ("grading: Levels 1080p / bare GLSL", Table("Levels against", row=2), "<=", 1.3),
        ("grading: Color Wheels 1080p / bare GLSL", Table("Color Wheels against", row=2), "<=", 1.3),
    ]),
    Group("hostserver/bench_hostserver", goals=[
        ("host server at 100 frames: frame rate / RenderFrame", Table("1080p frames of the ten-layer shot", 100,
                                                                           rate=True), ">=", 0.8),
        ("10 s of samples: rate / bare GetSamples", Table("Samples through the server", 480000, rate=True), ">=",
         0.8),
    ]),
    Group("ledra/bench_ledra", [F("BM_FirstOpenGrowth")], goals=[
        ("project open of 10,000 assets, fresh process / pugixml",
         Table("Opening a project file in a fresh process", 10000), "<=", 3.0),
    ]),
    Group("render/bench_render", [F("BM_(BarePasses|IdleEditPlane|EditGoals)")], processes=True, goals=[
        ("edit of an idle 1080p plane to the screen / bare passes",
         Pattern(r"^idle plane 1920 x 1080: median [\d.]+ ms, p95 [\d.]+ ms, median/bare ([\d.]+)"), "<=", 1.25),
    ]),
    Group("commands/bench_commands", [F("BM_DirtyingGrowth")], goals=[
        ("asset removal growth 1,000 -> 10,000 users", Table("Removing an asset with N users", 10000, growth=True),
         "<=", 12.0),
        ("asset removal growth 100 -> 1,000 users", Table("Removing an asset with N users", 1000, growth=True),
         "<=", 12.0),
    ]),
    Group("trimmer/bench_trimmer_loader", gbench=False, goals=[
        ("trimmer frame loader / bare sequential decode", Table("The trimmer's frame loader", None), "<=", 1.25),
    ]),
    Group("viewer/bench_viewer", [F("BM_(ClosestParameter|StarDragOnALayerWithMasks|StarDragMove|"
                                    "BoxHandleScaleStep|MaskShapeGoals|ScopesAnd360Goals|TextEditGrowth)")],
          processes=True, goals=[
        ("ClosestParameter / bare sampling at 1,000 steps", Table("Nearest fraction on a curved mask", None), "<=",
         5.0),
        ("star drag move on a layer with 50 masks / layer drag", Table("One star drag move on a layer", 50), "<=",
         2.0),
        ("40-point star drag move / bare loop", Pattern(r"^star drag move, points, 40: .*?ratio ([\d.]+)"), "<=", 1.3),
        ("box-handle scale step, 200 points / bare merged pushes", Pattern(r"^box-handle scale step, selected points, 200: .*?ratio ([\d.]+)"),
         "<=", 1.5),
        ("four scopes of 1080p / bare read-back, count, draw",
         Pattern(r"^1920 x 1080: scopes .*? ratio ([\d.]+) \(goal <= 1\.5\)"), "<=", 1.5),
        ("360 projection of 1080p / bare GLSL", Pattern(r"^1920 x 1080: .*360 projection .*? ratio ([\d.]+)"), "<=",
         1.3),
        ("key typed in a 2,000-character box / bare layout and draw", Table("A key typed on the canvas", 2000),
         "<=", 2.0),
    ]),
    Group("media/bench_bin_payload", gbench=False, goals=[
        ("search over 10,000 assets / bare QTreeWidget filter", Table("Search over a bin of n assets", 10000),
         "<=", 2.0),
        ("drag form of 10,000 assets / bare pugixml", Table("Drag form of n assets", 10000), "<=", 1.5),
        ("rubber band over 1,000 rows / bare selection", Table("Rubber band over the n rows", 1000), "<=", 2.0),
    ]),
    Group("timeline/bench_meters_playback", gbench=False, goals=[
        ("GUI-thread CPU in 10 s of playback, meters open / bare timer",
         Pattern(r"^\s+1\s+[\d.]+\s+[\d.]+\s+([\d.]+)\s+-$"), "<=", 2.0),
    ]),
]

# Goals with no benchmark that measures them: what is missing.
MISSING = [
    ("export speed (batch export against the ffmpeg program)",
     "not run here: bench/export/compare.sh times the built editor's batch export against ffmpeg"),
    ("export through the panel with its preview / batch export frames per second (>= 0.95)",
     "not run here: bench/export/compare.sh p times the export through the shown panel against the built "
     "editor's batch export and its render client alone"),
]

# --------------------------------------------------------------------------------------------


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def run_group(group, build, runs, log):
    program = os.path.join(build, "bench", group.program)
    results = []
    started = load()
    if not os.path.exists(program):
        return [], started, started, "missing " + program
    invocations = 1 if group.gbench else runs
    error = ""
    for _ in range(invocations):
        args = [program] + group.args
        json_path = None
        if group.gbench:
            handle, json_path = tempfile.mkstemp(suffix=".json")
            os.close(handle)
            args += ["--benchmark_repetitions=%d" % runs, "--benchmark_enable_random_interleaving=true",
                     "--benchmark_report_aggregates_only=false", "--benchmark_out=" + json_path,
                     "--benchmark_out_format=json"]
        try:
            done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=group.timeout,
                                  cwd=build)
            out = done.stdout.decode("utf-8", "replace")
            if done.returncode not in (0, 1, 2):
                error = "exit %d" % done.returncode
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode("utf-8", "replace")
            error = "timed out after %d s" % group.timeout
        run = {"stdout": out}
        if json_path:
            try:
                with open(json_path) as f:
                    run["json"] = json.load(f)
            except (OSError, ValueError):
                run["json"] = {}
            os.unlink(json_path)
        if log:
            log.write("### %s %s\n%s\n" % (group.program, " ".join(group.args), out))
            log.flush()
        results.append(run)
    return results, started, load(), error


def verdict(values, comparison, goal, load_average):
    holds = [(v <= goal) if comparison == "<=" else (v >= goal) for v in values]
    median = statistics.median(values)
    median_holds = (median <= goal) if comparison == "<=" else (median >= goal)
    if load_average < 4.0:
        return median_holds, sum(holds)
    return median_holds and sum(holds) >= math.ceil(0.8 * len(holds)), sum(holds)


def main():
    parser = argparse.ArgumentParser(description="Every interactive speed goal, one line each.")
    parser.add_argument("--quick", action="store_true", help="one run a goal instead of five (a check)")
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    parser.add_argument("--only", default="", help="only the goals whose text holds this")
    parser.add_argument("--log", default="", help="write every program's output to this file")
    parser.add_argument("--list", action="store_true", help="list the goals and their programs")
    options = parser.parse_args()
    runs = 1 if options.quick else 5
    build = os.path.abspath(options.build)
    log = open(options.log, "w") if options.log else None

    if options.list:
        for group in GROUPS:
            for what, _, comparison, goal in group.goals:
                print("%-70s %s %-5g %s %s" % (what, comparison, goal, group.program, " ".join(group.args)))
        return 0

    start = time.time()
    print("%-72s %8s %9s  %-8s %s" % ("goal", "figure", "goal", "verdict", "runs held, load"))
    held_count = total = 0
    for group in GROUPS:
        goals = [g for g in group.goals if options.only in g[0]]
        if not goals:
            continue
        results, before, after, error = run_group(group, build, runs, log)
        load_average = max(before, after)
        for what, figure, comparison, goal in goals:
            values = []
            for run in results:
                values += figure.figures(run)
            total += 1
            if not values:
                print("%-72s %8s %6s %-5g  %-8s %s" % (what, "-", comparison, goal, "not held",
                                                       "no figure (%s), load %.1f" % (error or "not printed",
                                                                                     load_average)))
                continue
            held, count = verdict(values, comparison, goal, load_average)
            held_count += held
            print("%-72s %8.2f %6s %-5g  %-8s %d/%d, load %.1f" % (what, statistics.median(values), comparison, goal,
                                                                  "held" if held else "not held", count, len(values),
                                                                  load_average))
        sys.stdout.flush()
    for what, why in MISSING:
        if options.only in what:
            print("%-72s %8s %9s  %-8s %s" % (what, "-", "-", "-", why))
    print("%d of %d goals held; %d runs a goal; %.0f s; load now %.1f" % (held_count, total, runs, time.time() - start,
                                                                          load()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
