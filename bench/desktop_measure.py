#!/usr/bin/env python3
"""Measures the desktop game on a virtual X screen (Xvfb): the frame period
during a flight (median and 95th percentile), the time of one present of the
changed rows, the CPU it uses while waiting for a key, the time from start to
the first picture on the screen, its peak resident memory, and how long it
takes to end after the close button or SIGTERM, at a key wait and in a flight.
Given the desktop benchmark program, it runs that on the same screen too (a
whole-window present).

The game writes its own timing records when SKYHURLERS_STATS names a file
(every wait, present and key wait); the rest is seen from outside: CPU time
from /proc/PID/task/*/schedstat, peak memory from /proc/PID/status, the start
as this script spawns the process, the end as the process is gone. Keys are
typed with xdotool.

Usage: desktop_measure.py SKYHURLERS_BINARY [--json FILE] [--screen WxHxD]
                          [--present-bench SKYHURLERS_DESKTOP_BENCH]
"""
import array
import argparse
import json
import math
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "platform", "desktop"))
from close_window import send_close  # noqa: E402 (the desktop tests' close button)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loudness  # noqa: E402  (bench/loudness.py)

FLIGHT_WAIT_MS = (14.0, 17.5)  # a frame's 15 ms wait as kept; every other wait is 50 ms or more
IDLE_SECONDS = 5.0
NOTE_SECONDS = 4  # how long the title says where F10 saved the picture
CLOSINGS = 5  # of each kind
HANG_SECONDS = 5.0  # a game that has not ended by then hangs

# Title screen, no instructions, two names, gravity 10, drag 0, wind 0, one
# fall: a long, high shot follows, about 150 frames in the air.
SETUP_KEYS = "xnAda\rBob\r 10\r0\r0\r1\r "
SHOT_KEYS = "80\r75\r"


class Failure(Exception):
    pass


def percentile(values, fraction):
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(fraction * (len(ordered) - 1)))))
    return ordered[index]


class Records:
    """The game's timing records, read again as the file grows."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path) as f:
                return [line.split() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def count(self, word):
        return sum(1 for fields in self.lines() if fields[0] == word)


class Game:
    def __init__(self, binary, work, display, records="stats"):
        self.records = Records(os.path.join(work, records))
        if os.path.exists(self.records.path):
            os.remove(self.records.path)
        # The game's remembered settings (fullscreen, scale, place) stay in the
        # scratch folder, so every measurement starts from the same window.
        env = dict(os.environ, DISPLAY=display, SKYHURLERS_STATS=self.records.path,
                   SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_STATE_HOME=work,
                   HOME=work)
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary], cwd=work, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_for(self, word, count, seconds=30.0):
        deadline = time.monotonic() + seconds
        while self.records.count(word) < count:
            if not self.running():
                raise Failure("the game ended: " + self.process.stderr.read().decode().strip())
            if time.monotonic() > deadline:
                raise Failure(f"no {count} '{word}' records after {seconds} s")
            time.sleep(0.001)
        return time.monotonic()

    def settle(self, quiet=1.5, seconds=60.0):
        """Waits until the game waits for a key and has written nothing for
        `quiet` seconds, longer than any of its waits."""
        deadline = time.monotonic() + seconds
        last, since = None, time.monotonic()
        while True:
            lines = self.records.lines()
            if len(lines) != last:
                last, since = len(lines), time.monotonic()
            elif time.monotonic() - since >= quiet and lines and lines[-1][0] == "key_wait":
                return
            if not self.running():
                raise Failure("the game ended: " + self.process.stderr.read().decode().strip())
            if time.monotonic() > deadline:
                raise Failure(f"the game did not come to a key wait in {seconds} s")
            time.sleep(0.02)

    def cpu_seconds(self):
        """CPU time of all its threads so far, in seconds (nanosecond counters)."""
        total = 0
        task_dir = f"/proc/{self.pid}/task"
        for task in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, task, "schedstat")) as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended meanwhile
        return total / 1e9

    def peak_rss_mb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
        raise Failure("no VmHWM in /proc/PID/status")

    def end_time(self, asked):
        """Waits for the process to end, at most HANG_SECONDS from `asked`
        (time.monotonic()); gives the milliseconds from `asked` to its end and
        checks it ended as it should: status 0, nothing on standard error."""
        pidfd = os.pidfd_open(self.pid)
        try:
            poller = select.poll()
            poller.register(pidfd, select.POLLIN)
            left_ms = max(0, int((asked + HANG_SECONDS - time.monotonic()) * 1000))
            ended = bool(poller.poll(left_ms))
            end = time.monotonic()
        finally:
            os.close(pidfd)
        if not ended:
            raise Failure(f"the game still runs {HANG_SECONDS:.0f} s after it was asked to end")
        status = self.process.wait()
        said = self.process.stderr.read().decode().strip()
        if status != 0 or said:
            raise Failure(f"the game ended with status {status}: {said}")
        return (end - asked) * 1000.0

    def stop(self):
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def start_display(work, screen):
    if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
        raise Failure("Xvfb and xdotool are needed")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number


def xdotool(display, *arguments):
    return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                          check=True, capture_output=True, text=True).stdout


def window_id(display):
    for _ in range(500):
        found = subprocess.run(["xdotool", "search", "--name", "^Skyhurlers$"],
                               env=dict(os.environ, DISPLAY=display), capture_output=True,
                               text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.01)
    raise Failure("no window named Skyhurlers")


def focus(display):
    window = str(window_id(display))
    xdotool(display, "mousemove", "--window", window, "320", "240")
    xdotool(display, "windowfocus", window)


def type_keys(display, keys):
    """Keys as the headless harness writes them: \\r is ENTER."""
    for n, chunk in enumerate(keys.split("\r")):
        if n > 0:
            xdotool(display, "key", "--delay", "20", "Return")
        if chunk:
            xdotool(display, "type", "--delay", "20", "--", chunk)


def flight_frames(records):
    """The waits of the first flight: consecutive waits of one frame's length."""
    waits = [(float(f[1]), float(f[2])) for f in records if f[0] == "wait"]
    flight, best = [], []
    for start, end in waits:
        if FLIGHT_WAIT_MS[0] <= end - start <= FLIGHT_WAIT_MS[1]:
            flight.append((start, end))
        else:
            if len(flight) > len(best):
                best = flight
            flight = []
    return max(best, flight, key=len)


def in_flight(records):
    """At least ten frames of a flight waited for since the last tone."""
    frames = 0
    for fields in records:
        if fields[0] == "tone":
            frames = 0
        elif fields[0] == "wait" and float(fields[2]) - float(fields[1]) < 20.0:
            frames += 1
    return frames >= 10


def closing_time(binary, work, display, how, in_a_flight):
    """One game, ended by `how` ("close", "TERM" or "destroy": the window
    destroyed by another program) at the title screen's key
    wait or ten frames into a flight: milliseconds from the request to its end."""
    game = Game(binary, work, display, "closing")
    try:
        game.wait_for("key_wait", 1)
        if in_a_flight:
            focus(display)
            type_keys(display, SETUP_KEYS)
            type_keys(display, SHOT_KEYS)
            deadline = time.monotonic() + 30.0
            while not in_flight(game.records.lines()):
                if not game.running() or time.monotonic() > deadline:
                    raise Failure("no flight to close the game in")
                time.sleep(0.002)
        window = window_id(display)
        if how == "close":
            asked = send_close(window, display)
        elif how == "destroy":
            asked = time.monotonic()
            subprocess.run(["xdotool", "windowclose", str(window)],
                           env=dict(os.environ, DISPLAY=display), check=True)
        else:
            asked = time.monotonic()
            game.process.send_signal(signal.SIGTERM)
        return game.end_time(asked)
    finally:
        game.stop()


def present_whole_ms(bench, work, display):
    """The desktop benchmark's whole-window present: median of five, in ms."""
    out = os.path.join(work, "present.json")
    subprocess.run([bench, "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                    f"--benchmark_out={out}", "--benchmark_out_format=json"],
                   env=dict(os.environ, DISPLAY=display), check=True, capture_output=True)
    with open(out) as f:
        runs = json.load(f)["benchmarks"]
    for run in runs:
        if run.get("error_occurred"):
            raise Failure("the desktop benchmark: " + run.get("error_message", "failed"))
        if run.get("aggregate_name") == "median":
            return run["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[run["time_unit"]]
    raise Failure("the desktop benchmark gave no median")


# The benchmarks' nine-fall match (bench/workloads.cpp): gravity 99, two
# shots that miss and a ball dropped on its own launcher in each fall.
MATCH_KEYS = ("xnAda\rBob\r 99\r0\r0\r9\r " + "300\r80\r150\r60\r0\r0\r " * 9 + " n")


def match_loudness(harness, tone_render, work):
    """The nine-fall match's sound at full volume, made offline by the
    speaker's own square wave from the harness's trace: its integrated
    loudness (ITU-R BS.1770, bench/loudness.py) and its peak in dBFS."""
    trace = subprocess.run([harness, "--time", "5", "--keys", MATCH_KEYS, "--key-gap", "200",
                            "--trace", "-"], cwd=work, check=True, capture_output=True).stdout
    rate = 48000
    raw = subprocess.run([tone_render, str(rate), "100"], input=trace, check=True,
                         capture_output=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    peak = max((abs(s) for s in samples), default=0.0)
    if peak == 0.0:
        raise Failure("the match made no sound")
    return loudness.integrated_loudness(samples, rate), 20.0 * math.log10(peak)


def playback_ms(binary, harness, work, display):
    """The nine-fall match, recorded by the harness at a key every 200 ms,
    played in the window as fast as possible: milliseconds from the start of
    the process until the title says the match is over."""
    match = os.path.join(work, "match.skym")
    subprocess.run([harness, "--time", "5", "--keys", MATCH_KEYS, "--key-gap", "200",
                    "--record", match], cwd=work, check=True, capture_output=True)
    env = dict(os.environ, DISPLAY=display, XDG_STATE_HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    started = time.monotonic()
    process = subprocess.Popen([binary, "--play", match, "--speed", "max"], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = started + 60.0
        while subprocess.run(["xdotool", "search", "--name", "match is over"], env=env,
                             capture_output=True).returncode != 0:
            if process.poll() is not None or time.monotonic() > deadline:
                raise Failure("the playback did not come to its end")
            time.sleep(0.002)
        return (time.monotonic() - started) * 1000.0
    finally:
        process.terminate()
        process.wait()


def measure(binary, screen, present_bench, harness=None, tone_render=None):
    work = tempfile.mkdtemp(prefix="skyhurlers-measure-")
    rules = os.path.join(os.path.dirname(binary), "rules.txt")
    if os.path.exists(rules):
        shutil.copy(rules, work)
    xvfb, display = start_display(work, screen)
    game = None
    try:
        game = Game(binary, work, display)
        # The first present: polled every millisecond from the moment of spawning.
        seen = game.wait_for("first_present", 1)
        start_to_picture = (seen - game.started) * 1000.0
        game.wait_for("key_wait", 1)
        focus(display)

        # The title screen waits for a key: nothing should run.
        time.sleep(0.5)
        cpu_before, clock_before = game.cpu_seconds(), time.monotonic()
        time.sleep(IDLE_SECONDS)
        idle_cpu = (game.cpu_seconds() - cpu_before) / (time.monotonic() - clock_before) * 100.0
        # F10 saves the picture and says so in the title for four seconds;
        # once the note is gone the wait must be as quiet as before.
        subprocess.run(["xdotool", "key", "F10"], env=dict(os.environ, DISPLAY=display), check=True)
        time.sleep(NOTE_SECONDS + 0.5)
        cpu_before, clock_before = game.cpu_seconds(), time.monotonic()
        time.sleep(IDLE_SECONDS)
        after_note_cpu = (game.cpu_seconds() - cpu_before) / (time.monotonic() - clock_before) * 100.0

        type_keys(display, SETUP_KEYS)
        game.settle()
        shot_from = len(game.records.lines())
        type_keys(display, SHOT_KEYS)
        # The flight, the explosion, then the other player is asked for a speed.
        game.settle()
        peak = game.peak_rss_mb()
        records = game.records.lines()[shot_from:]
        audio = next((f[1:] for f in game.records.lines() if f[0] == "audio"), None)
        game.stop()
        game = None

        closings = {
            name: [closing_time(binary, work, display, how, flight) for _ in range(CLOSINGS)]
            for name, how, flight in (("close_button_key_wait", "close", False),
                                      ("sigterm_key_wait", "TERM", False),
                                      ("destroyed_key_wait", "destroy", False),
                                      ("close_button_flight", "close", True))}
        whole = present_whole_ms(present_bench, work, display) if present_bench else None
        playback = playback_ms(binary, harness, work, display) if harness else None
        lufs, peak_dbfs = (match_loudness(harness, tone_render, work)
                           if harness and tone_render else (None, None))
    finally:
        if game is not None:
            game.stop()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    frames = flight_frames(records)
    if len(frames) < 20:
        raise Failure(f"only {len(frames)} frames of flight were recorded")
    periods = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
    flight_start, flight_end = frames[0][0], frames[-1][1]
    presents = [float(f[2]) for f in records
                if f[0] == "present" and flight_start - 20 <= float(f[1]) <= flight_end]
    if not presents:
        raise Failure("no presents during the flight")
    return {
        "screen": screen,
        "audio": audio,
        "flight_frames": len(frames),
        "frame_period_median_ms": statistics.median(periods),
        "frame_period_p95_ms": percentile(periods, 0.95),
        "present_median_ms": statistics.median(presents),
        "present_p95_ms": percentile(presents, 0.95),
        "presents": len(presents),
        "idle_cpu_percent": idle_cpu,
        "idle_cpu_after_note_percent": after_note_cpu,
        "start_to_first_picture_ms": start_to_picture,
        "peak_rss_mb": peak,
        "closing_ms": closings,
        "present_whole_median_ms": whole,
        "playback_fastest_ms": playback,
        "match_loudness_lufs": lufs,
        "match_peak_dbfs": peak_dbfs,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--json", help="write the figures there as well")
    parser.add_argument("--screen", default="800x600x24", help="Xvfb screen, WxHxDEPTH")
    parser.add_argument("--present-bench", help="the desktop benchmark program")
    parser.add_argument("--harness", help="skyhurlers-headless, to record the match played back")
    parser.add_argument("--tone-render", help="skyhurlers_tone_render, to measure a match's loudness")
    options = parser.parse_args()
    bench = os.path.realpath(options.present_bench) if options.present_bench else None
    try:
        harness = os.path.realpath(options.harness) if options.harness else None
        tone_render = os.path.realpath(options.tone_render) if options.tone_render else None
        figures = measure(os.path.realpath(options.binary), options.screen, bench, harness,
                          tone_render)
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        print(f"desktop_measure.py: {error}", file=sys.stderr)
        sys.exit(1)
    text = json.dumps(figures, indent=2)
    if options.json:
        with open(options.json, "w") as f:
            f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
