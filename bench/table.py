#!/usr/bin/env python3
"""Prints the performance table from the benchmark results (Google Benchmark
JSON), a field drawn natively and in WebAssembly (lines of
bench/wasm/field_draw_main.cpp's JSON, one a run), the network measurements (a folder of the load tool's and late_join.py's
JSON) and the desktop measurement (desktop_measure.py JSON): figure, target,
measured, baseline, ratio and whether the target is met, as Markdown.

Usage: table.py BENCH_JSON [--field-native JSONL --field-wasm JSONL | --field-wasm-missing REASON]
                [--net NET_FOLDER | --net-missing REASON]
                [--desktop DESKTOP_JSON | --desktop-missing REASON]
       table.py --net-only --net NET_FOLDER   (the network rows alone)
"""
import argparse
import json
import os
import platform
import statistics

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_benchmarks(path):
    """Median wall time in ns and counters, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    results, single = {}, {}
    for run in data["benchmarks"]:
        name = run["run_name"].removesuffix("/real_time")
        if run.get("error_occurred"):
            results[name] = {"error": run.get("error_message", "failed")}
            continue
        entry = {"ns": run["real_time"] * UNIT_NS[run["time_unit"]],
                 "counters": {k: v for k, v in run.items()
                              if k in ("virtual_ms", "calls", "bytes")}}
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                results[name] = entry
        else:
            single.setdefault(name, entry)
    for name, entry in single.items():
        results.setdefault(name, entry)
    return data.get("context", {}), results


def times(ratio):
    """A ratio as the table writes it: two decimals, whole above a hundred."""
    return f"{ratio:.2f}×" if ratio < 100 else f"{ratio:.0f}×"


def duration(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.3f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.0f} ns"


class Table:
    def __init__(self):
        self.rows = []
        self.misses = []

    def add(self, figure, target, measured, baseline, ratio, met):
        verdict = "—" if met is None else ("yes" if met else "**no**")
        if met is False:
            self.misses.append(figure)
        self.rows.append((figure, target, measured, baseline, ratio, verdict))

    def text(self):
        header = ("Figure", "Target", "Measured", "Baseline", "Ratio", "Met")
        lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        return "\n".join(lines)


def benchmark_rows(table, results):
    def get(name):
        entry = results.get(name)
        if entry is None or "error" in entry:
            return None
        return entry

    def missing(figure, target, name):
        reason = results.get(name, {}).get("error", "not run")
        table.add(figure, target, f"not measured: {reason}", "", "", False)

    memset = get("baseline/memset")
    memset_read = get("baseline/memset_read")
    memcpy = get("baseline/memcpy_converted")

    def absolute(figure, target_text, limit_ns, name, base, base_name):
        entry = get(name)
        if entry is None:
            return missing(figure, target_text, name)
        ratio = f"{entry['ns'] / base['ns']:.2f}× {base_name}" if base else ""
        base_text = f"{base_name} {duration(base['ns'])}" if base else ""
        table.add(figure, target_text, duration(entry["ns"]), base_text, ratio,
                  None if limit_ns is None else entry["ns"] <= limit_ns)

    def relative(figure, limit, name, base, base_name):
        entry = get(name)
        target_text = f"≤ {limit}× {base_name}"
        if entry is None or base is None:
            return missing(figure, target_text, name)
        ratio = entry["ns"] / base["ns"]
        table.add(figure, target_text, duration(entry["ns"]),
                  f"{base_name} {duration(base['ns'])}", f"{ratio:.2f}×", ratio <= limit)

    def beside(figure, name, base_name, base_text):
        """A figure without a target, as a ratio to another row's."""
        entry, base = get(name), get(base_name)
        if entry is None:
            return missing(figure, "—", name)
        ratio = f"{entry['ns'] / base['ns']:.2f}× {base_text}" if base else ""
        base_cell = f"{base_text} {duration(base['ns'])}" if base else ""
        table.add(figure, "—", duration(entry["ns"]), base_cell, ratio, None)

    def trace_size(name):
        counters = (get(name) or {}).get("counters", {})
        if "calls" not in counters or "bytes" not in counters:
            return ""
        return f", {counters['calls'] / 1000:.1f} k calls, {counters['bytes'] / 1e6:.2f} MB"

    absolute("Flight frame (erase, calculate, draw)", "≤ 1.5 µs", 1500, "flight/frame",
             memset, "memset")
    absolute("Field of one fall, drawing its recorded calls (run_calls)", "≤ 0.6 ms", 0.6e6,
             "field/run_calls", memset, "memset")
    for name, text in (("field/clear_borders_bands", "clear, borders, 12 800 band pixels"),
                       ("field/flood_fills", "both flood fills"),
                       ("field/clouds", "61 cloud puffs (122 ellipses)"),
                       ("field/launchers_wind_score", "launchers, wind arrow, score line")):
        absolute(f"· drawing part: {text}", "—", None, name, memset, "memset")
    beside("Field of one fall, parsing its trace "
           f"(parse_trace{trace_size('field/parse_trace')})",
           "field/parse_trace", "field/run_calls", "drawing")
    relative("clearviewport", 1.2, "clearviewport", memset, "memset")
    relative("Whole-screen floodfill", 4, "floodfill/whole_screen", memset_read,
             "memset + read")
    relative("Palette conversion of the screen", 2, "palette/convert", memcpy, "memcpy")
    absolute("· the same, one lookup per pixel (reference)", "—", None,
             "palette/per_pixel_loop", memcpy, "memcpy")

    off = get("match/trace_off")
    if off is None:
        missing("9-fall match, tracing off", "≥ 2000× real time", "match/trace_off")
    else:
        virtual_ms = off["counters"].get("virtual_ms", 0.0)
        speed = virtual_ms / (off["ns"] / 1e6)
        table.add("9-fall match, tracing off", "≥ 2000× real time",
                  f"{duration(off['ns'])} for {virtual_ms / 1000:.1f} s of play",
                  "real time", f"{speed:.0f}×", speed >= 2000)
    whole = get("match/whole_process")
    if whole is None or off is None:
        missing("9-fall match, the whole harness process", "—", "match/whole_process")
    else:
        virtual_ms = whole["counters"].get("virtual_ms", 0.0)
        table.add("9-fall match, the whole harness process (start to exit), tracing off", "—",
                  duration(whole["ns"]), f"in-process {duration(off['ns'])}",
                  f"{virtual_ms / (whole['ns'] / 1e6):.0f}× real time, "
                  f"{whole['ns'] / off['ns']:.2f}× in-process", None)
    for name, text in (("match/trace_memory", "into memory"), ("match/trace_file", "into a file")):
        entry = get(name)
        if entry is None or off is None:
            missing(f"9-fall match, tracing {text}", "≤ 3× tracing off", name)
            continue
        ratio = entry["ns"] / off["ns"]
        table.add(f"9-fall match, tracing {text}", "≤ 3× tracing off", duration(entry["ns"]),
                  f"tracing off {duration(off['ns'])}", f"{ratio:.2f}×", ratio <= 3)
    beside("9-fall match's trace, drawing its calls (run_calls)", "match/run_calls",
           "match/trace_off", "tracing off")
    beside(f"9-fall match's trace, parsing it (parse_trace{trace_size('match/parse_trace')})",
           "match/parse_trace", "match/run_calls", "drawing")
    record_rows(table, get)


def record_rows(table, get):
    """The match file and the moving pictures (bench/record_bench.cpp)."""
    def size(entry):
        return entry["counters"].get("bytes", 0.0)

    entry = get("record/read_match")
    if entry is None:
        table.add("9-fall match file, size", "≤ 2 KB", "not measured", "", "", False)
        table.add("9-fall match file, read and checked", "≤ 1 ms", "not measured", "", "", False)
    else:
        table.add("9-fall match file, size", "≤ 2 KB", f"{size(entry):.0f} bytes", "", "",
                  size(entry) <= 2048)
        table.add("9-fall match file, read and checked", "≤ 1 ms", duration(entry["ns"]), "", "",
                  entry["ns"] <= 1e6)
    entry = get("gif/match")
    if entry is None:
        table.add("GIF of a 9-fall match, written", "≤ 3 s, ≤ 3 MB", "not measured", "", "", False)
    else:
        played = entry["counters"].get("virtual_ms", 0.0) / 1000
        table.add("GIF of a 9-fall match, written (one core)", "≤ 3 s, ≤ 3 MB",
                  f"{duration(entry['ns'])}, {size(entry) / 1e3:.0f} KB for {played:.0f} s of play",
                  "", "", entry["ns"] <= 3e9 and size(entry) <= 3e6)
    entry = get("gif/one_shot")
    if entry is None:
        table.add("GIF of one shot", "≤ 200 KB", "not measured", "", "", False)
    else:
        table.add("GIF of one shot (a one-fall match to the next turn)", "≤ 200 KB",
                  f"{size(entry) / 1e3:.1f} KB, written in {duration(entry['ns'])}", "", "",
                  size(entry) <= 200e3)


# The servers of the network figures, each as its own process: ours first, then
# the ones it is compared with (bench/net/load_measure.cpp says what each does).
COMPARED = (("relay", "ws"), ("echo", "echo"))


def field_wasm_rows(table, native_path, wasm_path, reason):
    """The page's WebAssembly drawing a field, beside the same code built natively."""
    figure = "Field of one fall drawn by the game, in the page's WebAssembly (under node)"
    target = "≤ 2× native"
    if not native_path or not wasm_path:
        table.add(figure, target, f"not measured: {reason}", "", "", False)
        return

    def median_ns(path):
        with open(path) as f:
            return statistics.median(json.loads(line)["field_draw_ns"] for line in f if line.strip())

    native, wasm = median_ns(native_path), median_ns(wasm_path)
    table.add(figure, target, duration(wasm), f"native {duration(native)}", times(wasm / native),
              wasm / native <= 2)


def net_rows(table, folder, reason):
    """Network play's rows, from the files bench/run leaves in `folder`:
    MODE-WIRE.json of the load tool, late-join.json of late_join.py,
    web-late-join.json of web_late_join.mjs."""
    if folder is not None:
        reason = "its run failed (see bench/run's output)"

    def read(name):
        if folder is None:
            return None
        try:
            with open(os.path.join(folder, name + ".json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def side_by_side(figure, target, mode, key, form, check):
        ours = read(f"{mode}-room")
        if ours is None:
            table.add(figure, target, f"not measured: {reason}", "", "", False)
            return
        value = ours[key]
        others = {label: read(f"{mode}-{wire}") for wire, label in COMPARED}
        baseline = " · ".join(f"{label} {form.format(other[key])}"
                              for label, other in others.items() if other)
        ratio = ", ".join(f"{times(value / other[key])} {label}"
                          for label, other in others.items() if other and other[key] > 0)
        ws = (others.get("ws") or {}).get(key)
        table.add(figure, target, form.format(value), baseline, ratio,
                  None if check is None else check(value, ws))

    def lost(mode, figure):
        ours = read(f"{mode}-room")
        if ours is None:
            table.add(figure, "none", f"not measured: {reason}", "", "", False)
            return
        def text(run):
            return (f"{run['lost']} of {run['keys_sent']:,} keys"
                    + (f", {run['clients_cut_off']} clients cut off" if run["clients_cut_off"]
                       else "")
                    + (f", {run['reconnects']:,} returns" if run.get("reconnects") else ""))
        others = {label: read(f"{mode}-{wire}") for wire, label in COMPARED}
        baseline = " · ".join(f"{label} {text(other)}" for label, other in others.items() if other)
        table.add(figure, "none", text(ours), baseline, "",
                  ours["lost"] == 0 and ours["clients_cut_off"] == 0)

    def within(limit):
        return lambda value, ws: value <= limit

    paced = read("paced-room") or {}
    back = read("back-to-back-room") or {}
    for mode, how in (("paced", f"a key every 40 ms ({paced.get('keys_sent', 0)} keys)"),
                      ("back-to-back", f"back to back ({back.get('keys_sent', 0)} keys, "
                                       "each once the last is back)")):
        side_by_side(f"Network: key round trip to both players, {how}, median", "≤ 0.5 ms",
                     mode, "round_trip_median_ms", "{:.3f} ms", within(0.5))
        side_by_side("Network: the same, 99th percentile", "≤ 2 ms", mode, "round_trip_p99_ms",
                     "{:.3f} ms", within(2.0))

    joined = read("late-join")
    figure = "Network: late join into a 9-fall match's log"
    if joined is None:
        table.add(figure, "≤ 300 ms", f"not measured: {reason}", "", "", False)
    else:
        same = joined["late_join_picture_same"]
        table.add(f"{figure} ({joined['late_join_keys']} keys): a harness process watching, from its "
                  "start to its live picture written as PNG, median of 7", "≤ 300 ms",
                  f"{joined['late_join_ms']:.1f} ms"
                  + ("" if same else ", **its picture differs from the plain harness's**"),
                  f"the same keys without network {joined['late_join_local_ms']:.1f} ms",
                  f"{joined['late_join_ms'] / joined['late_join_local_ms']:.2f}× without network",
                  same and joined["late_join_ms"] <= 300)
    figure = "Network: late join into a long session's log (44 nine-fall matches"
    if joined is None or "late_join_long_ms" not in joined:
        table.add(figure + ")", "≤ 300 ms", f"not measured: {reason}", "", "", False)
    else:
        same = joined["late_join_long_picture_same"]
        table.add(f"{figure}, {joined['late_join_long_keys']} keys): a harness process from its "
                  "start to its live picture written as PNG, median of 7", "≤ 300 ms",
                  f"{joined['late_join_long_ms']:.1f} ms"
                  + ("" if same else ", **its picture differs from the plain harness's**"),
                  f"the same keys without network {joined['late_join_long_local_ms']:.1f} ms",
                  f"{joined['late_join_long_ms'] / joined['late_join_long_local_ms']:.2f}× "
                  "without network",
                  same and joined["late_join_long_ms"] <= 300)

    watched = read("web-late-join")
    figure = "Web: late watch into a 15,000-key log to the drawn picture"
    if watched is None:
        table.add(figure, "≤ 1 s, no task over 50 ms", f"not measured: {reason}", "", "", False)
    else:
        same = watched["web_late_join_picture_same"]
        longest = watched["web_late_join_longest_task_ms"]
        table.add(f"{figure}: a fresh page in Chromium from its navigation, median of 5, and its "
                  "longest task", "≤ 1 s, no task over 50 ms",
                  f"{watched['web_late_join_ms']:.0f} ms, "
                  + (f"longest task {longest:.0f} ms" if longest > 0 else "no task over 50 ms")
                  + ("" if same else ", **its picture differs from the plain harness's**"),
                  "", "", same and watched["web_late_join_ms"] <= 1000 and longest <= 50)

    desktop_joined = read("desktop-late-join")
    figure = "Network: the same long session's log joined on the desktop (Xvfb)"
    if desktop_joined is None:
        table.add(figure, "≤ 300 ms", "not measured (run with the desktop)", "", "", False)
    else:
        table.add(f"{figure}, {desktop_joined['desktop_late_join_keys']} keys: the game from its "
                  "spawning to its first picture on the screen, median of 5", "≤ 300 ms",
                  f"{desktop_joined['desktop_late_join_ms']:.1f} ms",
                  f"{desktop_joined['desktop_late_join_in_program_ms']:.1f} ms in the game's own "
                  "records", "", desktop_joined["desktop_late_join_ms"] <= 300)

    loads = (
        ("load", "{rooms} rooms of 2 clients typing 10 keys/s for {seconds} s", 10.0, 100.0),
        ("load-2000", "{rooms} rooms of 2 clients typing 10 keys/s for {seconds} s, one thread",
         10.0, 100.0),
        ("held-1000", "{rooms} rooms, the server held to half of one core (a busy loop pinned "
         "on its core)", 100.0, 100.0),
        ("reconnect", "{rooms} rooms, every client leaving and coming back with its token "
         "every 10 s", 10.0, 100.0),
        ("load-10000", "{rooms} rooms on {processes} processes (4 cores)", 10.0, 500.0),
    )
    def middle_run(mode):
        """The run of MODE (MODE-1, MODE-2, ...) whose p99 of ours is the median,
        and every run's p99s (ours, then the floor), or MODE itself if it ran once."""
        runs = []
        for round in range(1, 100):
            ours = read(f"{mode}-{round}-room")
            if ours is None:
                break
            floor = read(f"{mode}-{round}-echo") or {}
            runs.append((ours["round_trip_p99_ms"], floor.get("round_trip_p99_ms"), round))
        if not runs:
            return mode, []
        middle = sorted(runs, key=lambda run: run[0])[(len(runs) - 1) // 2]
        return f"{mode}-{middle[2]}", runs

    for mode, title, p99_limit, memory_limit in loads:
        mode, runs = middle_run(mode)
        load = read(f"{mode}-room") or {}
        name = title.format(rooms=f"{load.get('rooms', 0):,}", seconds=f"{load.get('seconds', 30):.0f}",
                            processes=load.get("processes", 1))
        average = f", load average {load['load_average']:.1f}" if "load_average" in load else ""
        side_by_side(f"Network: {name}, round trip, median{average}", "—", mode,
                     "round_trip_median_ms", "{:.3f} ms", None)
        side_by_side("Network: the same, round trip, 99th percentile", f"≤ {p99_limit:g} ms", mode,
                     "round_trip_p99_ms", "{:.3f} ms", within(p99_limit))
        if len(runs) > 1:
            table.add(f"Network: the same, round trip, 99th percentile of each of {len(runs)} runs "
                      "taken in turns (the rows here are the middle one's)", "—",
                      " · ".join(f"{ours:.3f} ms" for ours, _, _ in runs),
                      "echo " + " · ".join("—" if floor is None else f"{floor:.3f} ms"
                                           for _, floor, _ in runs), "", None)
        if load.get("warmup_seconds"):
            side_by_side(f"Network: the same, round trip, 99th percentile of the first "
                         f"{load['warmup_seconds']} s of typing (not in the rows above; its keys "
                         "are counted in the keys lost)", "—", mode, "warmup_round_trip_p99_ms",
                         "{:.3f} ms", None)
        lost(mode, "Network: the same, keys lost after a 10 s drain")
        # The returns row has no ws beside it: ws keeps no token to come back with.
        compared = mode != "reconnect"
        side_by_side("Network: the same, the server's CPU, all its threads",
                     "≤ ws" if compared else "—", mode, "server_cpu_percent", "{:.0f} %",
                     (lambda value, ws: ws is not None and value <= ws) if compared else None)
        threads = len(load.get("server_threads", [])) or 1
        side_by_side(f"Network: the same, the server's busiest thread (of {threads} busy)", "—",
                     mode, "server_busiest_thread_percent", "{:.0f} %", None)
        side_by_side("Network: the same, the server's peak memory", f"≤ {memory_limit:g} MB", mode,
                     "server_peak_mb", "{:.1f} MB", within(memory_limit))


def proxy_rows(table, folder, reason):
    """Three servers behind nginx (bench/net/behind_nginx.py): a room's round trip
    through it as a ratio to the direct one and to a bare relay's (the floor),
    taken in turns with the same processes running, and each server's share of
    the load beside three servers reached directly."""
    if folder is not None:
        reason = "its run failed (see bench/run's output; it needs nginx)"

    def read(name):
        try:
            with open(os.path.join(folder, name + ".json")) as f:
                return json.load(f)
        except (OSError, TypeError, ValueError):
            return None

    def rounds(mode, wire, key):
        """The median of each round's figure, or None if a round is missing."""
        figures = []
        for round in range(1, 100):
            measured = read(f"{mode}-{round}-{wire}")
            if measured is None:
                break
            figures.append(measured[key])
        return statistics.median(figures) if figures else None

    for mode, how in (("paced", "a key every 40 ms"), ("back-to-back", "back to back")):
        for key, which in (("round_trip_median_ms", "median"),
                           ("round_trip_p99_ms", "99th percentile")):
            figure = f"Network: key round trip through nginx to one of three servers, {how}, {which}"
            direct, relay, proxied = (rounds(mode, wire, key)
                                      for wire in ("proxy-direct", "proxy-splice", "proxy"))
            if direct is None or relay is None or proxied is None or direct <= 0 or relay <= 0:
                table.add(figure, "≤ 2× direct", f"not measured: {reason}", "", "", False)
                continue
            ratio = proxied / direct
            table.add(figure, "≤ 2× direct", f"{proxied:.3f} ms",
                      f"direct {direct:.3f} ms · bare relay {relay:.3f} ms",
                      f"{times(ratio)} direct (the bare relay {times(relay / direct)}), "
                      f"{times(proxied / relay)} relay", ratio <= 2)

    load, servers = read("load-3000-proxy"), read("load-3000-proxy-servers")
    figure = "Network: 3000 rooms of 2 clients typing 10 keys/s for 30 s through nginx to three servers"
    if load is None or servers is None:
        table.add(figure, "—", f"not measured: {reason}", "", "", False)
        return
    direct = read("load-3000-room") or {}

    def beside(key):
        value = direct.get(key)
        return f"three servers direct {value:.3f} ms" if value else ""

    table.add(f"{figure}, round trip, median, load average {load['load_average']:.1f}", "—",
              f"{load['round_trip_median_ms']:.3f} ms", beside("round_trip_median_ms"), "", None)
    table.add("Network: the same, round trip, 99th percentile", "≤ 10 ms",
              f"{load['round_trip_p99_ms']:.3f} ms", beside("round_trip_p99_ms"), "",
              load["round_trip_p99_ms"] <= 10)
    if load.get("warmup_seconds"):
        table.add(f"Network: the same, round trip, 99th percentile of the first "
                  f"{load['warmup_seconds']} s of typing (not in the rows above; its keys are "
                  "counted in the keys lost)", "—", f"{load['warmup_round_trip_p99_ms']:.3f} ms",
                  beside("warmup_round_trip_p99_ms"), "", None)
    lost_direct = (f"three servers direct {direct['lost']} of {direct['keys_sent']:,} keys"
                   if direct else "")
    table.add("Network: the same, keys lost after a 10 s drain", "none",
              f"{load['lost']} of {load['keys_sent']:,} keys", lost_direct, "",
              load["lost"] == 0 and load["clients_cut_off"] == 0)
    each = servers["servers"]
    table.add("Network: the same, each server's rooms", "—",
              " · ".join(f"{s['prefix']} {s['rooms']}" for s in each), "", "", None)
    cpu_direct = (f"three servers direct {direct['server_cpu_percent'] / 3:.0f} % each; "
                  if direct else "")
    table.add("Network: the same, each server's CPU (its busiest 5 s)", "—",
              " · ".join(f"{s['prefix']} {s['cpu_percent']:.0f} %" for s in each),
              f"{cpu_direct}nginx ({servers['nginx_workers']} workers) "
              f"{servers['nginx_cpu_percent']:.0f} %", "", None)
    table.add("Network: the same, each server's peak memory", "≤ 100 MB",
              " · ".join(f"{s['prefix']} {s['peak_mb']:.1f} MB" for s in each),
              f"three servers direct {direct['server_peak_mb'] / 3:.1f} MB each" if direct else "",
              "", all(s["peak_mb"] <= 100 for s in each))


def desktop_rows(table, figures, reason):
    rows = (
        ("Desktop: frame period in a flight, median", "15.0 … 15.3 ms", "frame_period_median_ms",
         lambda v: 15.0 <= v <= 15.3, "{:.2f} ms"),
        ("Desktop: frame period in a flight, 95th percentile", "< 16 ms", "frame_period_p95_ms",
         lambda v: v < 16.0, "{:.2f} ms"),
        ("Desktop: one present of the changed rows, in a flight, median", "< 1 ms",
         "present_median_ms", lambda v: v < 1.0, "{:.2f} ms"),
        ("Desktop: one present of the changed rows, in a flight, 95th percentile", "—",
         "present_p95_ms", None, "{:.2f} ms"),
        ("Desktop: whole-window present, as after a refresh (every row converted, scaled, sent), "
         "median", "—",
         "present_whole_median_ms", None, "{:.2f} ms"),
        ("Desktop: CPU while waiting for a key, 5 s", "< 1 %", "idle_cpu_percent",
         lambda v: v < 1.0, "{:.2f} %"),
        ("Desktop: CPU while waiting for a key after F10's note has gone, 5 s", "< 1 %",
         "idle_cpu_after_note_percent", lambda v: v < 1.0, "{:.2f} %"),
        ("Desktop and browser: a 9-fall match's integrated loudness at volume 100 (BS.1770)",
         "−16 ± 1 LUFS", "match_loudness_lufs", lambda v: abs(v + 16.0) <= 1.0, "{:.1f} LUFS"),
        ("Desktop and browser: the same match's sample peak", "≤ −6 dBFS", "match_peak_dbfs",
         lambda v: v <= -6.0, "{:.1f} dBFS"),
        ("Desktop: start to first picture", "< 250 ms", "start_to_first_picture_ms",
         lambda v: v < 250.0, "{:.0f} ms"),
        ("Desktop: peak resident memory", "< 60 MB", "peak_rss_mb", lambda v: v < 60.0,
         "{:.1f} MB"),
        ("Desktop: a 9-fall match played back as fast as possible, start to its end",
         "≤ 1 s", "playback_fastest_ms", lambda v: v <= 1000.0, "{:.0f} ms"),
    )
    if figures is not None:
        reason = "no figure"
    for figure, target, key, check, form in rows:
        value = None if figures is None else figures.get(key)
        if value is None:
            table.add(figure, target, f"not measured: {reason}", "", "", False)
            continue
        table.add(figure, target, form.format(value), "", "",
                  None if check is None else check(value))
    closings = (("close_button_key_wait", "close button, at a key wait"),
                ("sigterm_key_wait", "SIGTERM, at a key wait"),
                ("close_button_flight", "close button, in a flight"),
                ("destroyed_key_wait", "window destroyed by another program, at a key wait"))
    for key, text in closings:
        times = None if figures is None else figures.get("closing_ms", {}).get(key)
        if not times:
            table.add(f"Desktop: {text}, to the process's exit", "≤ 500 ms",
                      f"not measured: {reason}", "", "", False)
            continue
        figure = f"Desktop: {text}, to the process's exit, slowest of {len(times)}"
        table.add(figure, "≤ 500 ms",
                  f"{max(times):.0f} ms (median {statistics.median(times):.0f} ms)", "", "",
                  max(times) <= 500.0)


def machine(context):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mhz = context.get("mhz_per_cpu")
    cores = context.get("num_cpus")
    parts = [cpu]
    if cores:
        parts.append(f"{cores} CPUs")
    if mhz:
        parts.append(f"{mhz} MHz")
    parts.append(f"{platform.system()} {platform.release()}")
    return ", ".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench_json", nargs="?")
    parser.add_argument("--net-only", action="store_true")
    parser.add_argument("--proxy-only", action="store_true")
    parser.add_argument("--field-native")
    parser.add_argument("--field-wasm")
    parser.add_argument("--field-wasm-missing", default="the WebAssembly build was not run")
    parser.add_argument("--net")
    parser.add_argument("--net-missing", default="network measurement skipped")
    parser.add_argument("--desktop")
    parser.add_argument("--desktop-missing", default="desktop measurement skipped")
    parser.add_argument("--desktop-screen", default="")
    options = parser.parse_args()

    table = Table()
    if options.proxy_only:
        proxy_rows(table, options.net, options.net_missing)
        print(table.text())
        return
    if options.net_only:
        net_rows(table, options.net, options.net_missing)
        proxy_rows(table, options.net, options.net_missing)
        print(table.text())
        return
    context, results = load_benchmarks(options.bench_json)
    benchmark_rows(table, results)
    field_wasm_rows(table, options.field_native, options.field_wasm, options.field_wasm_missing)
    net_rows(table, options.net, options.net_missing)
    proxy_rows(table, options.net, options.net_missing)
    figures = None
    if options.desktop:
        with open(options.desktop) as f:
            figures = json.load(f)
    desktop_rows(table, figures, options.desktop_missing)

    print(f"Measured {context.get('date', '')} on {machine(context)}.")
    if figures is not None:
        print(f"Desktop under Xvfb {figures.get('screen', '')}, "
              f"{figures.get('flight_frames', 0)} frames of flight.")
    print("Times are medians. Ratio: to the baseline measured in the same run, on the same "
          "framebuffer; for the match, virtual milliseconds per wall millisecond.")
    print()
    print(table.text())
    print()
    if table.misses:
        print("Missed: " + "; ".join(table.misses))
    else:
        print("Every target met.")


if __name__ == "__main__":
    main()
