#!/usr/bin/env python3
"""Says whether the X server shows a pointer: prints "hidden" when the cursor
image it draws now has no visible pixel (a blank cursor), else "shown".
Usage: cursor.py (on $DISPLAY)"""
import ctypes
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def main():
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cursor.py: cannot open the display")
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        sys.exit("cursor.py: no cursor image")
    cursor = image.contents
    visible = any(cursor.pixels[i] >> 24 for i in range(cursor.width * cursor.height))
    print("shown" if visible else "hidden")
    x11.XFree(image)
    x11.XCloseDisplay(display)


main()
