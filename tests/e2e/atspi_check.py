#!/usr/bin/env python3
"""The built program as a screen reader sees it.

Starts an X server, a session bus and the accessibility bus of its own, then
the program with Qt's AT-SPI bridge always on, and reads its accessible tree
through pyatspi: the main window's controls with their names and roles, the
current tree item after key moves, and the fields of a dialog opened by its
short-cut. Exits 77 (skipped) only when a tool it needs is not installed.
"""

import argparse
import importlib.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WAIT = 30.0  # seconds for anything to appear; the sanitizer build is slow

failures = []


def skip(message):
    print("SKIP: " + message, flush=True)
    sys.exit(SKIPPED)


def check(ok, message):
    print(("ok   " if ok else "FAIL ") + message, flush=True)
    if not ok:
        failures.append(message)
    return ok


def wait_for(probe, what, timeout=WAIT):
    """Polls probe until it returns something true; None after timeout."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception as error:  # the bus may not answer while things start
            value = None
            last = error
        else:
            last = None
        if value:
            return value
        if time.monotonic() > end:
            print("gave up waiting for %s%s" % (what, ": %s" % last if last else ""), flush=True)
            return None
        time.sleep(0.2)


def find_tool(name, extra_dirs=()):
    found = shutil.which(name)
    if found:
        return found
    for d in extra_dirs:
        path = os.path.join(d, name)
        if os.access(path, os.X_OK):
            return path
    return None


# The catalog format, written from its description here rather than by the
# program's own writer.
def short_string(text, room):
    data = text.encode("utf-8")
    return bytes([len(data)]) + data + b"\0" * (room - len(data))


def record(name, level, is_file, path, descr):
    return (short_string(name, 255) + struct.pack("<H", level) + (b"\1" if is_file else b"\0")
            + short_string(path, 255) + short_string(descr, 255))


def write_catalog(work):
    with open(os.path.join(work, "here.txt"), "w") as f:
        f.write("x")
    items = [
        record("Letters", 1, False, "", "Old letters"),
        record("here.txt", 2, True, os.path.join(work, "here.txt"), "A letter"),
        record("gone.txt", 2, True, os.path.join(work, "gone.txt"), ""),
        record("Trips", 1, False, "", ""),
    ]
    with open(os.path.join(work, "trips.qly"), "wb") as f:
        f.write(short_string("Virtual Folders File", 20) + b"\x0a" + struct.pack("<i", len(items)) + b"".join(items))
    # Reopen the last catalog at start-up: the window comes up with the tree filled.
    with open(os.path.join(work, "options.dat"), "wb") as f:
        f.write(b"\1" + short_string("", 13) + b"\1" + short_string("trips.qly", 13))


class Session:
    """The processes of the test, ended in reverse order whatever happens."""

    def __init__(self):
        self.procs = []

    def start(self, args, **kw):
        p = subprocess.Popen(args, **kw)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--lsan-suppressions", default="")
    args = parser.parse_args()

    libexec = ["/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/x86_64-linux-gnu/at-spi2-core"]
    tools = {
        "Xvfb": (find_tool("Xvfb"), "xvfb"),
        "xdotool": (find_tool("xdotool"), "xdotool"),
        "dbus-daemon": (find_tool("dbus-daemon"), "dbus-daemon"),
        "at-spi-bus-launcher": (find_tool("at-spi-bus-launcher", libexec), "at-spi2-core"),
    }
    for name, (path, package) in tools.items():
        if not path:
            skip("%s not found: install the Debian package %s (scripts/deps.sh lists it)" % (name, package))
    if importlib.util.find_spec("pyatspi") is None:
        skip("pyatspi not found for %s: install the Debian package python3-pyatspi "
             "(scripts/deps.sh lists it)" % sys.executable)

    top = tempfile.mkdtemp(prefix="quillery-atspi-")
    session = Session()
    # An end by timeout still takes the processes down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        return run(args, tools, top, session)
    finally:
        session.close()
        shutil.rmtree(top, ignore_errors=True)


def run(args, tools, top, session):
    home = os.path.join(top, "home")
    runtime = os.path.join(top, "runtime")
    work = os.path.join(top, "work")
    for d in (home, work):
        os.makedirs(d)
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ)
    for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "LANGUAGE"):
        env.pop(name, None)
    env.update({
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "LC_ALL": "C.UTF-8",
    })

    # X servers of other tests start at the same moment and may take the
    # display this one named: it must answer before the test goes on.
    for _ in range(5):
        xvfb = session.start([tools["Xvfb"][0], "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                             stdout=subprocess.PIPE, env=env)
        display = xvfb.stdout.readline().decode().strip()
        if display:
            env["DISPLAY"] = ":" + display
            answered = subprocess.run([tools["xdotool"][0], "getdisplaygeometry"], env=env, timeout=30,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
            if answered and xvfb.poll() is None:
                break
        xvfb.kill()
        xvfb.wait()
    else:
        check(False, "Xvfb took a display that answers")
        return 1

    bus = session.start([tools["dbus-daemon"][0], "--session", "--nofork", "--print-address=1"],
                        stdout=subprocess.PIPE, env=env)
    address = bus.stdout.readline().decode().strip()
    if not address:
        check(False, "the session bus said its address")
        return 1
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    session.start([tools["at-spi-bus-launcher"][0], "--launch-immediately"], env=env)

    # pyatspi finds the accessibility bus through the session bus of its
    # environment when it is first imported.
    os.environ.clear()
    os.environ.update(env)
    try:
        import pyatspi
        from gi.repository import Atspi
    except (ImportError, ValueError) as error:  # gi says ValueError for a missing typelib
        skip("pyatspi cannot load (%s): install the Debian packages python3-pyatspi and gir1.2-atspi-2.0 "
             "(scripts/deps.sh lists them)" % error)
    # No single call may hang the test: a bus that does not answer is a failure.
    Atspi.set_timeout(10000, 20000)

    write_catalog(work)
    program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    if args.lsan_suppressions:
        program_env["LSAN_OPTIONS"] = "suppressions=%s:fast_unwind_on_malloc=0" % args.lsan_suppressions
    program = session.start([os.path.abspath(args.program)], cwd=work, env=program_env)

    def app():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "quillery":
                return a
        return None

    def walk(acc):
        yield acc
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                yield from walk(child)

    def states(acc):
        return acc.getState()

    def frame(role, title):
        a = app()
        if a is None:
            return None
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            if w is not None and w.getRole() == role and w.name.strip() == title and \
                    states(w).contains(pyatspi.STATE_SHOWING):
                return w
        return None

    main_window = wait_for(lambda: frame(pyatspi.ROLE_FRAME, "Quillery - trips.qly"),
                           "the main window on the accessibility bus")
    if not check(main_window is not None, "the program registers its main window on the accessibility bus"):
        return 1

    # The main window's controls, each by its role and name.
    shown = [(n.getRole(), n.name) for n in walk(main_window)]
    want = [
        (pyatspi.ROLE_MENU_BAR, "Menu bar"),
        (pyatspi.ROLE_TOOL_BAR, "Speed bar"),
        (pyatspi.ROLE_TREE, "Catalog"),
        (pyatspi.ROLE_TEXT, "Description"),
        (pyatspi.ROLE_STATUS_BAR, "Status bar"),
        (pyatspi.ROLE_MENU_ITEM, "File"),
        (pyatspi.ROLE_MENU_ITEM, "Add folder..."),
    ] + [(pyatspi.ROLE_PUSH_BUTTON, b) for b in (
        "New", "Open", "Save", "Undo", "Redo", "Add folder", "Delete", "Properties", "Find", "Report", "Options",
        "Help", "Exit")]
    for role, name in want:
        check((role, name) in shown, "main window shows %s %r" % (pyatspi.Atspi.role_get_name(role), name))
    tree = next((n for n in walk(main_window) if n.getRole() == pyatspi.ROLE_TREE), None)
    if not check(tree is not None, "the tree is there"):
        return 1
    check(tree.description == "The folders and files of the catalog", "the tree says what it holds: %r"
          % tree.description)
    headers = [n.name for n in walk(tree) if n.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    check(headers == ["Name"], "the tree's one column is named: %r" % headers)
    unnamed = [pyatspi.Atspi.role_get_name(n.getRole()) for n in walk(main_window)
               if states(n).contains(pyatspi.STATE_FOCUSABLE) and states(n).contains(pyatspi.STATE_SHOWING)
               and n.getRole() != pyatspi.ROLE_TABLE_CELL and not n.name]
    check(not unnamed, "every control the keyboard reaches has a name (unnamed: %s)" % unnamed)

    def cells():
        return [c for c in walk(tree) if c.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)]

    def current():
        for c in cells():
            if states(c).contains(pyatspi.STATE_SELECTED):
                return c
        return None

    def path_bar():
        for n in walk(main_window):
            if n.getRole() == pyatspi.ROLE_LABEL and n.description == "The current item's place in the catalog":
                return n
        return None

    first = wait_for(current, "a current tree item")
    check(first is not None and first.name == "Letters", "the first item is current: %r"
          % (first.name if first else None))
    # The check of the files runs by itself after the open; its result comes when it comes.
    check(wait_for(lambda: first.description == "Folder with missing files, level 1", "the check's marks")
          is not None, "it says it is a folder on level 1 with missing files: %r" % first.description)
    check(first is not None and states(first).contains(pyatspi.STATE_EXPANDABLE)
          and not states(first).contains(pyatspi.STATE_EXPANDED), "it can be expanded and is not")

    # Keys as the user types them, to the window that has the focus.
    tree.queryComponent().grabFocus()
    window_id = wait_for(lambda: subprocess.run(
        [tools["xdotool"][0], "search", "--onlyvisible", "--name", "^Quillery - trips.qly$"],
        env=env, capture_output=True, text=True).stdout.split(), "the main window on the X server")
    if not check(bool(window_id), "the main window is on the X server"):
        return 1

    def key(*names, window=None):
        """Keys to the main window, or to the window whose title matches."""
        ids = window_id
        if window:
            ids = subprocess.run([tools["xdotool"][0], "search", "--onlyvisible", "--name", window],
                                 env=env, capture_output=True, text=True).stdout.split()
        if not ids:
            print("no window %s for the keys %s" % (window, names), flush=True)
            return
        subprocess.run([tools["xdotool"][0], "windowfocus", "--sync", ids[0]], env=env, check=False)
        subprocess.run([tools["xdotool"][0], "key", "--clearmodifiers"] + list(names), env=env, check=False)

    key("Right")
    check(wait_for(lambda: states(current()).contains(pyatspi.STATE_EXPANDED), "Letters expanded") is not None,
          "Right expands the current folder, and the tree says so")
    key("Down")
    item = wait_for(lambda: current() if current().name == "here.txt" else None, "here.txt current")
    check(item is not None, "Down makes here.txt current")
    check(item is not None and item.description == "File, level 2",
          "it says it is a file on level 2: %r" % (item.description if item else None))
    bar = path_bar()
    check(bar is not None and wait_for(lambda: bar.name == "Letters\\here.txt", "the path bar") is not None,
          "the path bar reads Letters\\here.txt: %r" % (bar.name if bar else None))
    key("Down")
    gone = wait_for(lambda: current() if current().name == "gone.txt" and
                    current().description == "Missing file, level 2" else None, "gone.txt described as missing")
    check(gone is not None, "Down makes gone.txt current, and it says it is a missing file")

    # Nothing is added to a file: the message says so, in words and picture.
    key("ctrl+a")
    alert = wait_for(lambda: frame(pyatspi.ROLE_ALERT, "Error"), "the message box")
    if check(alert is not None, "Ctrl+A on a file shows a message box on the accessibility bus"):
        parts = [(n.getRole(), n.name) for n in walk(alert)]
        for role, name in [(pyatspi.ROLE_LABEL, "Cannot add to the file!"), (pyatspi.ROLE_IMAGE, "Warning"),
                           (pyatspi.ROLE_PUSH_BUTTON, "OK")]:
            check((role, name) in parts, "the message box shows %s %r" % (pyatspi.Atspi.role_get_name(role), name))
        key("Return", window="^Error$")
        check(wait_for(lambda: frame(pyatspi.ROLE_ALERT, "Error") is None, "the message box to close") is not None,
              "Enter closes the message box")

    # A dialog by its short-cut: its fields, named by their labels. Back to
    # the first folder first.
    key("Home")
    wait_for(lambda: current().name == "Letters", "Letters current again")
    key("ctrl+a")
    dialog = wait_for(lambda: frame(pyatspi.ROLE_DIALOG, "Add new folder"), "the Add folder dialog")
    if check(dialog is not None, "Ctrl+A opens the Add folder dialog on the accessibility bus"):
        fields = [(n.getRole(), n.name.strip()) for n in walk(dialog)]
        for role, name in [(pyatspi.ROLE_TEXT, "Name"), (pyatspi.ROLE_TEXT, "Description"),
                           (pyatspi.ROLE_RADIO_BUTTON, "Add"), (pyatspi.ROLE_RADIO_BUTTON, "Add child"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Ok"), (pyatspi.ROLE_PUSH_BUTTON, "Cancel")]:
            check((role, name) in fields, "the dialog shows %s %r" % (pyatspi.Atspi.role_get_name(role), name))
        name_field = next((n for n in walk(dialog) if n.getRole() == pyatspi.ROLE_TEXT and n.name == "Name"), None)
        check(name_field is not None and wait_for(lambda: states(name_field).contains(pyatspi.STATE_FOCUSED),
                                                  "the Name field focused") is not None,
              "the Name field has the focus")
        labelled = []
        if name_field is not None:
            for relation in name_field.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    labelled += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        check(labelled == ["Name"], "the Name field is labelled by its label: %r" % labelled)
        key("Escape", window="^Add new folder")
        check(wait_for(lambda: frame(pyatspi.ROLE_DIALOG, "Add new folder") is None, "the dialog to close")
              is not None, "Escape closes the dialog")

    # The find bar by its short-cut: the focus in its field, its buttons named.
    key("ctrl+f")
    find_field = wait_for(lambda: next((n for n in walk(main_window) if n.getRole() == pyatspi.ROLE_TEXT and
                                        n.name == "Find" and states(n).contains(pyatspi.STATE_FOCUSED)), None),
                          "the find field focused")
    check(find_field is not None, "Ctrl+F puts the focus in the find field, named Find")
    bar_parts = [(n.getRole(), n.name) for n in walk(main_window) if states(n).contains(pyatspi.STATE_SHOWING)]
    for role, name in [(pyatspi.ROLE_PUSH_BUTTON, "Close the find bar"), (pyatspi.ROLE_PUSH_BUTTON, "Previous match"),
                       (pyatspi.ROLE_PUSH_BUTTON, "Next match"), (pyatspi.ROLE_CHECK_BOX, "Show only matches")]:
        check((role, name) in bar_parts, "the find bar shows %s %r" % (pyatspi.Atspi.role_get_name(role), name))

    # The end of a session closes the program as its close box would.
    program.terminate()
    try:
        code = program.wait(WAIT)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "the program ends with exit code 0 (%r)" % code)

    if failures:
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    print("all checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
