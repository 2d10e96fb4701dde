#!/usr/bin/env python3
"""Fails when an include of the program's folders breaks the layer plan.

Usage: check_layers.py [SOURCE_ROOT]

Reads every source file under the folders of LAYERS and prints one line per include that a layer may
not make: the file and line, the include, and the rule it breaks. Exits 1 when there is one, else 0.
"""

import os
import re
import sys

# The layer plan: each layer's folder and the layers whose headers it may include besides its own. A
# file belongs to the longest layer folder it lies under, so a folder that is no layer of its own is
# part of the layer around it (adapters/<kind>/ is adapters, platform/workbook/ is platform,
# drivers/bench/ is drivers), while settings/dialogs/ and platform/qt/ are layers of their own: the
# plain layer around them may not include them. drivers/include/ holds the vendors' API headers,
# which settings and adapters include; they include nothing of ours, so that nothing else of drivers/
# reaches those layers through them. "Qt" stands for the Qt headers.
QT = "Qt"
LAYERS = {
    "platform": ("platform",),
    "platform/qt": ("platform", QT),
    "zentrik": ("platform",),
    "drivers/include": (),
    "drivers": ("drivers/include", "platform"),
    "settings": ("drivers/include", "platform"),
    "logging": ("settings", "platform"),
    "adapters": ("drivers/include", "settings", "logging", "platform"),
    "view": ("adapters", "drivers/include", "settings", "logging", "platform"),
    "settings/dialogs": ("settings", "platform", "platform/qt", QT),
    "app": ("view", "adapters", "drivers", "drivers/include", "settings", "settings/dialogs", "logging",
            "zentrik", "platform", "platform/qt", QT),
}

PROGRAM_FOLDERS = sorted({layer.split("/")[0] for layer in LAYERS})
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".ipp", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# <QWidget>, <QtWidgets/QWidget>, <QtCore>
QT_HEADER = re.compile(r"^Q\w*(/|$)")


def layer_of(path):
    """The layer of a path relative to the source root, or None outside the program's folders."""
    best = None
    for layer in LAYERS:
        if (path == layer or path.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def resolve(root, includer, quote, name):
    """The included file relative to the root as the compiler finds it, or None when it is none of
    ours. A quoted name is looked up beside the includer first, then at the root."""
    bases = [os.path.dirname(includer), ""] if quote == '"' else [""]
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def breaches(root):
    for folder in PROGRAM_FOLDERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, file), root).replace(os.sep, "/")
                yield from file_breaches(root, path)


def file_breaches(root, path):
    layer = layer_of(path)
    allowed = (layer,) + LAYERS[layer]
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            include = f"{quote}{name}{'>' if quote == '<' else quote}"
            where = f"{path}:{number}: #include {include}:"
            if quote == "<" and QT_HEADER.match(name):
                if QT not in allowed:
                    yield f"{where} Qt headers belong only in {', '.join(qt_layers())}"
                continue
            target = resolve(root, path, quote, name)
            if target is None or layer_of(target) is None:
                if quote == '"':
                    yield f"{where} a quoted include must name a header of the program's folders"
                continue
            target_layer = layer_of(target)
            if target_layer not in allowed:
                yield f"{where} {layer} may include only {', '.join(allowed)}, not {target_layer}"


def qt_layers():
    return [layer for layer, may in LAYERS.items() if QT in may]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(breaches(os.path.abspath(root)))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layer plan")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
