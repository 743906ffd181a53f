#!/usr/bin/env python3
"""Writes the compile database scripts/check-names.sh runs clang-tidy with.

It is the build's database (build/compile_commands.json) for the files under the given folders,
with two changes:
- CMake's precompiled header (a GCC .gch that clang cannot read) is replaced by a prelude of the
  Qt headers most files include, which check-names.sh precompiles with clang once per set of
  compile flags. Parsing Qt is most of clang-tidy's time; the prelude roughly halves it.
- Files are grouped by their compile flags apart from macros and include paths, and by the
  widest Qt module they use (core, gui, widgets), so that a few preludes serve every file.

Usage: names-db.py <build dir> <out dir> <source root> <folder>...
Prints one line per prelude group: its folder under <out dir>.
"""
import json
import os
import shlex
import sys

# Headers every group gets when its include paths have them (__has_include): what the program's
# files include most, so that the precompiled prelude spares their parsing.
PRELUDE_HEADERS = [
    "QString", "QStringList", "QVariant", "QList", "QHash", "QMap", "QDate", "QDateTime",
    "QDir", "QFile", "QFileInfo", "QObject", "QRegularExpression", "QSqlDatabase", "QSqlQuery",
    "QSqlError", "QSqlRecord", "QAbstractTableModel", "QPainter", "QFont", "QColor", "QImage",
    "QWidget", "QDialog", "QPushButton", "QVBoxLayout", "QHBoxLayout", "QFormLayout",
    "QGridLayout", "QLineEdit", "QLabel", "QComboBox", "QKeyEvent", "QApplication",
    "QHeaderView", "QCheckBox", "QToolButton", "QTableView",
]


def split_command(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def main():
    build, out, root, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    root = os.path.realpath(root)
    build_real = os.path.realpath(build)
    prefixes = [os.path.join(root, f) + os.sep for f in folders]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)

    groups = {}  # (flags other than -D and include paths, Qt's widest module) -> Group
    result = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(build_real + os.sep) or not any(path.startswith(p) for p in prefixes):
            continue
        args = split_command(entry)
        compiler, rest = args[0], args[1:]
        flags, defines, includes, other = [], [], [], []
        i = 0
        while i < len(rest):
            a = rest[i]
            nxt = rest[i + 1] if i + 1 < len(rest) else ""
            if a in ("-o", "-MF", "-MT", "-MQ") or (a == "-include" and nxt.endswith("cmake_pch.hxx")):
                i += 2
                continue
            if a in ("-c", "-Winvalid-pch", "-MD", "-MMD") or \
                    os.path.realpath(os.path.join(entry["directory"], a)) == path:
                i += 1
                continue
            if a in ("-I", "-isystem", "-D"):
                a, i = a + (" " if a == "-isystem" else "") + nxt, i + 1
            flags.append(a)
            if a.startswith("-D"):
                defines.append(a)
            elif a.startswith(("-I", "-isystem")):
                if "_autogen" not in a:
                    includes.append(a)
            else:
                other.append(a)
            i += 1
        module = next((m for m in ("QtWidgets", "QtGui", "QtCore")
                       if any(x.endswith("/" + m) for x in includes)), "none")
        group = groups.setdefault((tuple(other), module), Group(len(groups)))
        group.add(defines, includes)
        prelude = os.path.join(os.path.realpath(out), "pch%d" % group.number, "prelude.h")
        result.append({
            "directory": entry["directory"],
            "file": path,
            "arguments": [compiler] + split_flags(flags) + ["-include", prelude, "-c", path],
        })

    os.makedirs(out, exist_ok=True)
    for (other, _), group in groups.items():
        folder = os.path.join(out, "pch%d" % group.number)
        os.makedirs(folder, exist_ok=True)
        prelude = "".join("#if __has_include(<%s>)\n#include <%s>\n#endif\n" % (h, h)
                          for h in PRELUDE_HEADERS)
        write_if_changed(os.path.join(folder, "prelude.h"), "#pragma once\n" + prelude)
        # The prelude is compiled with the macros every file of the group defines alike (a file
        # may define more: clang accepts those) and with every include path of the group.
        pch_flags = list(other) + group.defines + group.includes
        # A response file for clang (one quoted argument a line).
        write_if_changed(os.path.join(folder, "flags"),
                         "".join(shlex.quote(a) + "\n" for a in split_flags(pch_flags)))
        print(folder)
    write_if_changed(os.path.join(out, "compile_commands.json"), json.dumps(result, indent=1))


class Group:
    def __init__(self, number):
        self.number = number
        self.defines = None
        self.includes = []

    def add(self, defines, includes):
        if self.defines is None:
            self.defines = list(defines)
        else:
            self.defines = [d for d in self.defines if d in defines]
        self.includes += [x for x in includes if x not in self.includes]


def split_flags(flags):
    # "-isystem <dir>" was kept as one item while grouping; clang wants two.
    out = []
    for a in flags:
        out += a.split(" ", 1) if a.startswith("-isystem ") else [a]
    return out


def write_if_changed(path, text):
    # An unchanged prelude keeps its date, so its precompiled form stays valid.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
