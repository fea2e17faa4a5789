#!/usr/bin/env python3
"""Smoke test of the desktop application on a virtual X display (run it under xvfb-run).

Starts the real program without arguments, waits until its main window is shown, asks the window
to close as a window manager would (a WM_DELETE_WINDOW message) and checks that the program then
ends by itself with exit code 0.
Usage: xvfb-run -a python3 xvfb_smoke.py PATH/TO/drovelin
"""
import ctypes
import os
import re
import subprocess
import sys
import time

TITLE = "Drovelin"
SHOW_TIMEOUT_S = 30
EXIT_TIMEOUT_S = 20
CLIENT_MESSAGE = 33


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    # Xlib's XEvent: large enough for every event type.
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def shown_window(title):
    """The id of the viewable top-level window with the given title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for match in re.finditer(r'^\s*(0x[0-9a-f]+) "%s":' % re.escape(title), tree, re.M):
        info = subprocess.run(["xwininfo", "-id", match.group(1)],
                              capture_output=True, text=True).stdout
        if "IsViewable" in info:
            return int(match.group(1), 16)
    return None


def ask_to_close(window):
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display %r" % os.environ.get("DISPLAY"))
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        sys.exit("the close request could not be sent")
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        deadline = time.monotonic() + SHOW_TIMEOUT_S
        window = None
        while window is None:
            if program.poll() is not None:
                sys.exit("drovelin ended (exit code %d) before showing its window" % program.returncode)
            if time.monotonic() > deadline:
                sys.exit("no window titled %r within %d s" % (TITLE, SHOW_TIMEOUT_S))
            time.sleep(0.2)
            window = shown_window(TITLE)
        print("main window 0x%x shown; closing it" % window)
        ask_to_close(window)
        code = program.wait(timeout=EXIT_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        sys.exit("drovelin did not end within %d s of closing its window" % EXIT_TIMEOUT_S)
    finally:
        if program.poll() is None:
            program.kill()
    if code != 0:
        sys.exit("drovelin ended with exit code %d" % code)
    print("drovelin closed cleanly")


if __name__ == "__main__":
    main()
