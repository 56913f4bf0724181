#!/usr/bin/env python3
"""Start-up and Exit of the built program, again and again, on a busy core.

Each run starts the program on this script's X server (Xvfb) in a fresh
working directory and home, set up for one of the start-up messages (a
refused last catalog, no options file, a missing last catalog, a recovery
offer, ...), answers every box as a user would, then chooses File, Exit
(through the menu and through its short-cut, in turn). The program is
pinned to a core (or a few) that busy loops of this script keep loaded, so
that its threads and the X server's replies interleave in ways a quiet
machine rarely shows. Every run must end with exit code 0; one that does
not is kept with what it printed and, when it left a core dump in its
working directory (a kernel.core_pattern of "core"), the backtraces of all
its threads (gdb), and the script fails. A run that does not end is sent
SIGABRT for a core dump of where it hangs.

    startexit_loop.py --program build-test/quillery --count 2000

Exits 77 (skipped) only when a tool it needs is not installed.
"""

import argparse
import datetime
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


def short_string(data, room):
    return bytes([len(data)]) + data + b"\0" * (room - len(data))


def catalog(records):
    return short_string(b"Virtual Folders File", 20) + b"\x0a" + struct.pack("<i", len(records)) + b"".join(records)


def record(name, level):
    return short_string(name, 255) + struct.pack("<H", level) + b"\0" + short_string(b"", 255) * 2


def options(last, auto=1):
    return bytes([auto]) + short_string(b"", 13) + b"\1" + short_string(last, 13)


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def recovery_copy(home, work):
    d = os.path.join(home, ".local/share/quillery/recovery")
    os.makedirs(d, exist_ok=True)
    key = "untitled-1-2"
    write(os.path.join(d, key + ".qly"), catalog([record(b"Changes", 1)]))
    when = (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(minutes=1))
    quoted = "".join(c if c.isalnum() or c in "-._~" else "%%%02X" % ord(c) for c in work)
    write(os.path.join(d, key + ".info"),
          ("catalog=Untitled.qly\npath=\ndirectory=%s\ntime=%s\n"
           % (quoted, when.strftime("%Y-%m-%dT%H:%M:%S.000Z"))).encode())


# Each case: how the working directory is set up, the boxes it shows before
# the main window (title, key that answers it), and the boxes Exit shows.
def setup_refused(work, home):
    write(os.path.join(work, "options.dat"), options(b"broken.qly"))
    write(os.path.join(work, "broken.qly"), catalog([record(b"Top", 0)]))


def setup_text(work, home):
    write(os.path.join(work, "options.dat"), options(b"notes.txt"))
    write(os.path.join(work, "notes.txt"), b"Some notes, written as plain text.\n")


def setup_no_options(work, home):
    pass


def setup_missing(work, home):
    write(os.path.join(work, "options.dat"), options(b"gone.qly"))


def setup_plain(work, home):
    write(os.path.join(work, "options.dat"), options(b""))


def setup_opened(work, home):
    write(os.path.join(work, "options.dat"), options(b"fine.qly"))
    write(os.path.join(work, "fine.qly"), catalog([record(b"Letters", 1), record(b"Bank", 2)]))


def setup_recover(work, home):
    write(os.path.join(work, "options.dat"), options(b""))
    recovery_copy(home, work)


def setup_read_only(work, home):
    write(os.path.join(work, "options.dat"), options(b""), 0o444)


CASES = {
    # name: (setup, boxes at start-up, boxes at Exit)
    "refused catalog": (setup_refused, [("Attention", "Return")], []),
    "text as catalog": (setup_text, [("Attention", "Return"), ("Attention", "Return")], []),
    "no options.dat": (setup_no_options, [("Warning", "Return")], []),
    "missing last catalog": (setup_missing, [("Attention", "Return")], []),
    "no message": (setup_plain, [], []),
    "last catalog opened": (setup_opened, [], []),
    "recovery declined": (setup_recover, [("Confirm", "alt+n")], []),
    "recovery taken": (setup_recover, [("Confirm", "Return")], [("Confirm", "alt+n")]),
    "read-only options.dat": (setup_read_only, [("Warning", "Return")], [("Quillery", "Return")]),
}


class Tools:
    def __init__(self, env, timeout):
        self.env = env
        self.timeout = timeout
        self.xdotool = shutil.which("xdotool")

    def xdo(self, *args):
        try:
            p = subprocess.run([self.xdotool, *args], env=self.env, capture_output=True, timeout=self.timeout)
        except subprocess.TimeoutExpired:
            return None
        return p.stdout.decode(errors="replace").strip() if p.returncode == 0 else None

    def window(self, title, proc, pattern=None, answered=()):
        """The first visible window titled exactly title (or matching pattern) that is not one of those
        answered (a box may still show for a moment), waiting for it; None when the program ended first."""
        end = time.monotonic() + self.timeout
        pattern = pattern or "^" + re.escape(title) + "$"
        while time.monotonic() < end and proc.poll() is None:
            ids = [i for i in (self.xdo("search", "--onlyvisible", "--name", pattern) or "").split("\n")
                   if i and i not in answered]
            if ids:
                return ids[0]
            time.sleep(0.03)
        return None

    def keys(self, window, *keys):
        # No window manager gives the focus: it is given by hand.
        self.xdo("windowfocus", "--sync", window)
        for n, k in enumerate(keys):
            if n:
                time.sleep(0.15)  # the menu opened by the key before takes the next one
            self.xdo("key", "--clearmodifiers", k)


def start_x(timeout, core=None):
    """An X server of this script's own, and its display. X servers of other tests start at the same moment
    and may take the display this one named: it must answer before it is used."""
    xvfb = shutil.which("Xvfb")
    pin = [shutil.which("taskset"), "-c", str(core)] if core is not None else []
    for _ in range(5):
        r, w = os.pipe()
        proc = subprocess.Popen(pin + [xvfb, "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                       "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        data = b""
        end = time.monotonic() + timeout
        while not data.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(r, 64)
            if not chunk:
                break
            data += chunk
        os.close(r)
        if data.strip():
            display = ":" + data.decode().strip()
            env = dict(os.environ, DISPLAY=display)
            answered = subprocess.run([shutil.which("xdotool"), "getdisplaygeometry"], env=env, timeout=timeout,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
            if answered and proc.poll() is None:
                return proc, display
        proc.kill()
        proc.wait()
    sys.exit("Xvfb took no display that answers")


def start_bus(timeout):
    """A session bus of this script's own; its process and address."""
    daemon = shutil.which("dbus-daemon")
    if not daemon:
        sys.exit("--bus needs dbus-daemon (Debian package dbus)")
    proc = subprocess.Popen([daemon, "--session", "--nofork", "--nopidfile", "--print-address=1"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = proc.stdout.readline().decode().strip()
    if not address:
        proc.kill()
        sys.exit("dbus-daemon gave no address")
    return proc, address


def start_load(cores, loops):
    """Busy loops pinned to each of the cores."""
    procs = []
    for core in cores:
        for _ in range(loops):
            procs.append(subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                          preexec_fn=lambda core=core: os.sched_setaffinity(0, {core})))
    return procs


def backtrace(program, core_file):
    gdb = shutil.which("gdb")
    if not gdb:
        return "(no gdb to read the core dump)\n"
    p = subprocess.run([gdb, "-batch", "-nx", "-ex", "thread apply all bt", program, core_file],
                       capture_output=True, timeout=300)
    return p.stdout.decode(errors="replace") + p.stderr.decode(errors="replace")


def one_run(args, tools, base_env, name, exit_keys, keep):
    setup, start_boxes, exit_boxes = CASES[name]
    top = tempfile.mkdtemp(prefix="quillery-loop-")
    work = os.path.join(top, "work")
    home = os.path.join(top, "home")
    runtime = os.path.join(top, "runtime")
    for d in (work, home, runtime):
        os.makedirs(d)
    os.chmod(runtime, 0o700)
    setup(work, home)
    env = dict(base_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=runtime)
    log = open(os.path.join(top, "output.txt"), "wb")
    cmd = [args.program]
    if args.core != "any":
        cmd = [shutil.which("taskset"), "-c", str(args.core)] + cmd

    def limit_core():
        import resource
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    proc = subprocess.Popen(cmd, cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT, preexec_fn=limit_core)
    answered = []

    def answer(boxes, when):
        """Answers each box as it shows; what went wrong, or None."""
        for title, key in boxes:
            box = tools.window(title, proc, answered=answered)
            if not box:
                return "no box \"%s\" %s" % (title, when)
            tools.keys(box, key)
            answered.append(box)
        return None

    try:
        problem = answer(start_boxes, "at start-up")
        main = None if problem else tools.window("", proc, "^Quillery $|^Quillery - ")
        if not problem and not main:
            problem = "the main window did not appear"
        if not problem:
            tools.keys(main, *exit_keys)
            problem = answer(exit_boxes, "at Exit")
        try:
            code = proc.wait(args.timeout)
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGABRT)  # leaves a core dump of where it hangs
            code = proc.wait()
            problem = (problem + "; " if problem else "") + "the program did not end (this script sent SIGABRT)"
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()
    if code != 0:
        problem = (problem + "; " if problem else "") + (
            "ended by signal %s" % signal.Signals(-code).name if code < 0 else "exit code %d" % code)
    if not problem:
        shutil.rmtree(top, ignore_errors=True)
        return None
    cores = [f for f in os.listdir(work) if f == "core" or f.startswith("core.")]
    report = "%s (%s): %s\n" % (name, " ".join(exit_keys), problem)
    with open(os.path.join(top, "output.txt"), "rb") as f:
        report += f.read().decode(errors="replace")
    for c in cores:
        report += backtrace(args.program, os.path.join(work, c))
    with open(os.path.join(top, "report.txt"), "w") as f:
        f.write(report)
    if not keep:
        for c in cores:
            os.remove(os.path.join(work, c))
    return top, report


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--count", type=int, default=1, help="runs of every case")
    parser.add_argument("--seconds", type=float, help="no further round of the cases once this many seconds have "
                        "passed (the first round always runs)")
    parser.add_argument("--case", action="append", choices=sorted(CASES), help="only these cases")
    parser.add_argument("--core", help="the cores the program runs on, as taskset lists them: 3 or 2,5 (default: "
                        "the last one); any: not pinned, and no busy loops")
    parser.add_argument("--load", type=int, default=2, help="busy loops on each of those cores")
    parser.add_argument("--bus", action="store_true", help="on a session bus of its own (else on none)")
    parser.add_argument("--pin-x", action="store_true", help="the X server runs on that core too")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds for a window to show or the program to end")
    parser.add_argument("--lsan-suppressions")
    parser.add_argument("--keep-cores", action="store_true", help="keep the core dumps beside the reports")
    args = parser.parse_args()

    # Stopped from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    for tool in ("Xvfb", "xdotool", "taskset"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool, flush=True)
            return SKIPPED
    if args.core is None:
        args.core = str(max(os.sched_getaffinity(0)))
    cores = [int(c) for c in args.core.split(",")] if args.core != "any" else []
    x, display = start_x(args.timeout, args.core if args.pin_x and cores else None)
    load = start_load(cores, args.load)
    base_env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", LANGUAGE="en")
    for k in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
        base_env.pop(k, None)
    bus = None
    if args.bus:
        bus, base_env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(args.timeout)
    # Under the sanitizers: a report ends the run with its own code, an abort
    # leaves a core dump, and what system libraries keep until the end is not ours.
    base_env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:disable_coredump=0"
    base_env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    if args.lsan_suppressions:
        base_env["LSAN_OPTIONS"] = "suppressions=%s:fast_unwind_on_malloc=0" % args.lsan_suppressions
    tools = Tools(base_env, args.timeout)
    cases = args.case or sorted(CASES)
    # File, Exit through the menu, and through its short-cut.
    exits = [("alt+f", "e"), ("ctrl+q",)]
    failed = []
    runs = 0
    started = time.monotonic()
    try:
        for i in range(args.count):
            for name in cases:
                exit_keys = exits[(i + runs) % len(exits)]
                result = one_run(args, tools, base_env, name, exit_keys, args.keep_cores)
                runs += 1
                if result:
                    top, report = result
                    failed.append(top)
                    print("FAIL %s\n%s\nkept in %s" % (name, report, top), flush=True)
            if (i + 1) % 10 == 0:
                print("%d runs, %d failed, %.0f s" % (runs, len(failed), time.monotonic() - started), flush=True)
            if args.seconds is not None and time.monotonic() - started > args.seconds:
                break
    finally:
        for p in load:
            p.kill()
            p.wait()
        for p in (x, bus):
            if p:
                p.terminate()
                p.wait()
        where = "on core %s with %d busy loops each" % (args.core, args.load) if cores else "not pinned"
        print("%d runs of %d cases %s: %d failed" % (runs, len(cases), where, len(failed)), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
