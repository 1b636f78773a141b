#!/usr/bin/env python3
"""Three room servers behind nginx on loopback, as packaging/nginx ships them,
started as one "server" for the load tool (skyhurlers_net_load room ... --
behind_nginx.py ...): it prints nginx's port as a server does, and at SIGTERM
writes each server's figures to REPORT as JSON: its rooms (from /metrics),
its CPU over the busiest 5 s (sampled every 250 ms) and its peak memory.

Usage: behind_nginx.py SKYHURLERS_SERVER REPORT [SERVER_ARGUMENT...]
"""
import json
import os
import pathlib
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SHIPPED = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "nginx"
PREFIXES = ("A", "B", "C")
SAMPLE_S = 0.25
WINDOW = 20  # samples: 5 s
TICKS = os.sysconf("SC_CLK_TCK")
NGINX_WORKERS = 4  # one would be what the servers wait for, at 100 % of its core


def busiest(samples, at):
    """Process `at`'s CPU over its busiest WINDOW of samples (each its time, then
    every process's ticks), in % of one core."""
    shares = [(samples[i + WINDOW][at + 1] - samples[i][at + 1]) / TICKS
              / (samples[i + WINDOW][0] - samples[i][0])
              for i in range(max(0, len(samples) - WINDOW))] or [0]
    return 100 * max(shares)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def started(command, log):
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    if " port " not in line:
        raise SystemExit(f"behind_nginx: {command[0]} said no port: {line!r}")
    return process, int(line.split(" port ")[1].split()[0])


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def rooms(port):
    # The servers trust 127.0.0.1 as their proxy, so this names itself as the client.
    asked = urllib.request.Request(f"http://127.0.0.1:{port}/metrics",
                                   headers={"X-Forwarded-For": "127.0.0.1"})
    with urllib.request.urlopen(asked, timeout=2) as answer:
        for line in answer.read().decode().splitlines():
            if line.startswith("skyhurlers_rooms "):
                return int(line.split()[1])
    return 0


def configuration(home, ports, listen, workers):
    site = (SHIPPED / "skyhurlers.conf").read_text()
    for old, new in [("    listen [::]:80;\n", ""), ("    listen [::]:443 ssl;\n", ""),
                     ("listen 80;", f"listen 127.0.0.1:{listen};")]:
        site = site.replace(old, new)
    # The HTTPS block is left out: the load tool speaks plain ws://, as the desktop does.
    site = site[:site.index("# HTTPS:")]
    for at, port in enumerate(ports):
        site = site.replace(f"127.0.0.1:808{at + 1}", f"127.0.0.1:{port}")
    if re.search(r"listen (?!127\.0\.0\.1:)", site):
        raise SystemExit("behind_nginx: the shipped configuration changed: nginx would listen "
                         "beyond 127.0.0.1")
    (home / "snippets").mkdir()
    (home / "temp").mkdir()
    (home / "skyhurlers.conf").write_text(site)
    (home / "snippets" / "skyhurlers-sockets.conf").write_text(
        (SHIPPED / "skyhurlers-sockets.conf").read_text())
    temp = home / "temp"
    (home / "nginx.conf").write_text(f"""daemon off;
worker_processes {workers};
worker_rlimit_nofile 19000;
pid {home}/nginx.pid;
error_log {home}/error.log;
events {{
    worker_connections 16000;
}}
http {{
    access_log off;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    include skyhurlers.conf;
}}
""")


def nginx_ticks(master):
    """The CPU ticks of nginx's master and its workers."""
    total = cpu_ticks(master)
    with open(f"/proc/{master}/task/{master}/children") as f:
        for worker in f.read().split():
            total += cpu_ticks(int(worker))
    return total


def options(arguments):
    """(the path a key takes, the relay, nginx's workers, the rest) from the command line."""
    via, relay, workers = "nginx", None, NGINX_WORKERS
    while arguments and arguments[0].startswith("--"):
        if arguments[0] == "--direct":
            via, arguments = "direct", arguments[1:]
        elif arguments[0] == "--splice" and len(arguments) > 1:
            via, relay, arguments = "splice", arguments[1], arguments[2:]
        elif arguments[0] == "--workers" and len(arguments) > 1 and arguments[1].isdigit() \
                and 1 <= int(arguments[1]) <= 64:
            workers, arguments = int(arguments[1]), arguments[2:]
        else:
            raise SystemExit(__doc__)
    if len(arguments) < 2:
        raise SystemExit(__doc__)
    return via, relay, workers, arguments


def main():
    via, relay, workers, arguments = options(sys.argv[1:])
    server, report = arguments[0], arguments[1]
    nginx = next((p for p in (pathlib.Path(d) / "nginx" for d in
                              os.environ.get("PATH", "").split(":") + ["/usr/sbin"])
                  if p.is_file() and os.access(p, os.X_OK)), None)
    if nginx is None:
        raise SystemExit("behind_nginx: nginx is not installed (tools/install-deps.sh test)")
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    children = []
    with tempfile.TemporaryDirectory(prefix="skyhurlers-nginx-") as folder:
        home = pathlib.Path(folder)
        log = open(home / "servers.log", "w")
        try:
            ports = []
            for prefix in PREFIXES:
                process, port = started(
                    [server, "--port", "0", "--bind", "127.0.0.1", "--prefix", prefix,
                     "--trusted-proxy", "127.0.0.1", "--metrics"] + arguments[2:], log)
                children.append(process)
                ports.append(port)
            listen = free_port()
            configuration(home, ports, listen, workers)
            children.append(subprocess.Popen([str(nginx), "-p", f"{home}/", "-c",
                                              str(home / "nginx.conf"), "-e",
                                              str(home / "error.log")]))
            deadline = time.monotonic() + 5
            while True:
                try:
                    socket.create_connection(("127.0.0.1", listen), timeout=1).close()
                    break
                except OSError:
                    if time.monotonic() > deadline:
                        raise SystemExit("behind_nginx: nginx did not listen: "
                                         + (home / "error.log").read_text())
                    time.sleep(0.02)
            if via == "splice":
                spliced, listen = started([relay, str(ports[0])], log)
                children.insert(len(PREFIXES), spliced)
            elif via == "direct":
                listen = ports[0]
            print(f"behind nginx: {via}, listening on 127.0.0.1 port {listen}", flush=True)
            samples = []
            most_rooms = [0] * len(PREFIXES)
            parent = os.getppid()
            while not stopping and os.getppid() == parent:  # the load tool's end, or its loss
                samples.append([time.monotonic()]
                               + [cpu_ticks(p.pid) for p in children[:len(PREFIXES)]]
                               + [nginx_ticks(children[-1].pid)])
                if len(samples) % 8 == 0:
                    most_rooms = [max(most, rooms(port))
                                  for most, port in zip(most_rooms, ports)]
                time.sleep(SAMPLE_S)
            figures = []
            for at, prefix in enumerate(PREFIXES):
                figures.append({"prefix": prefix, "rooms": most_rooms[at],
                                "cpu_percent": busiest(samples, at),
                                "peak_mb": peak_mb(children[at].pid)})
            with open(report, "w") as f:
                json.dump({"servers": figures, "via": via, "nginx_workers": workers,
                           "nginx_cpu_percent": busiest(samples, len(PREFIXES))}, f)
        finally:
            for child in children:
                child.terminate()  # nginx's master ends its workers first
            for child in children:
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()


if __name__ == "__main__":
    main()
