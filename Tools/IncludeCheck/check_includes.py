#!/usr/bin/env python3
"""Checks every quoted #include of Framework/, Code/ and Tools/ against the
library graph the build declares, and the README's table of the layers against
the same graph.

The graph is read from the CMake lists themselves, the way CMake reads them:
each vek_library call (its folder, its ALSO folders, its DEPENDS), each
add_library / add_executable with its listed sources, target_link_libraries /
target_sources, and the set and list calls that build their arguments. So a
library added to a CMake list is checked without touching this tool.

A library is its folder. A file belongs to the library whose folder (or ALSO
folder) holds it; a subfolder that no library names belongs to the library of
the nearest folder above it, which must then build it too. A file in no
library's folder belongs to the program that lists it. The folders themselves
are checked: no folder may be named by two libraries, and a library's ALSO
folders lie inside its own folder, or are the operating-system layer
(Framework/Code/Posix/X) of its portable folder (Framework/Code/Common/X).

An include is allowed into the file's own library, into one it links to,
directly or through others, or into a file that the including program compiles
in itself (with its header).

    check_includes.py [ROOT]                  check, exit 1 on any fault
    check_includes.py [ROOT] --write-readme   rewrite the README's layer table

Faults are printed one a line as "path:line: text", so editors jump to them.
"""

import argparse
import os
import re
import sys

# The trees whose files and CMake lists are checked; the tests' own targets
# (which compile some framework sources into fuzz targets) are not layers.
CHECKED_TREES = ("Framework", "Code", "Tools")
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
README_BEGIN = "<!-- layer table: written by Tools/IncludeCheck/check_includes.py --write-readme -->"
README_END = "<!-- end of layer table -->"

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
COMMAND_RE = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*\(")
VARIABLE_RE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")


class Target:
    def __init__(self, name, kind, cmake_file, order):
        self.name = name
        self.kind = kind  # "library" or "executable"
        self.cmake_file = cmake_file
        self.order = order
        self.line = 0
        self.folders = []  # its folder first, then its ALSO folders, relative to the root
        self.sources = set()  # files listed by name, relative to the root
        self.depends = []

    def claims_by_folder(self, path):
        return os.path.dirname(path) in self.folders


def strip_comments(text):
    """The CMake text without its line comments (a '#' outside quotes)."""
    lines = []
    for line in text.splitlines():
        out = []
        quoted = False
        for i, c in enumerate(line):
            if c == '"' and (i == 0 or line[i - 1] != "\\"):
                quoted = not quoted
            if c == "#" and not quoted:
                break
            out.append(c)
        lines.append("".join(out))
    return "\n".join(lines)


def commands(text):
    """(name, raw argument text, line) of each command call, in order."""
    text = strip_comments(text)
    pos = 0
    while True:
        match = COMMAND_RE.search(text, pos)
        if not match:
            return
        depth = 1
        i = match.end()
        quoted = False
        while i < len(text) and depth:
            c = text[i]
            if c == '"':
                quoted = not quoted
            elif not quoted and c == "(":
                depth += 1
            elif not quoted and c == ")":
                depth -= 1
            i += 1
        line = text.count("\n", 0, match.start()) + 1
        yield match.group(1).lower(), text[match.end():i - 1], line
        pos = i


def split_arguments(raw, variables):
    """The arguments after variable expansion: an unquoted list splits at ';'."""
    args = []
    for token in re.findall(r'"(?:[^"\\]|\\.)*"|[^\s"]+', raw):
        quoted = token.startswith('"')
        if quoted:
            token = token[1:-1]
        expanded = token
        for _ in range(10):  # nested references, as ${A_${B}} would need
            new = VARIABLE_RE.sub(lambda m: variables.get(m.group(1), ""), expanded)
            if new == expanded:
                break
            expanded = new
        if quoted:
            args.append(expanded)
        else:
            args.extend(part for part in expanded.split(";") if part)
    return args


def keyword_lists(args, keywords):
    """The arguments before the first keyword, and the list after each keyword."""
    lists = {keyword: None for keyword in keywords}
    head = []
    current = None
    for arg in args:
        if arg in keywords:
            current = arg
            lists[current] = lists[current] or []
        elif current is None:
            head.append(arg)
        else:
            lists[current].append(arg)
    return head, lists


class Graph:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.targets = {}
        self.include_roots = []
        self.faults = []
        self.folder_owners = None

    def relative(self, path):
        return os.path.relpath(os.path.abspath(path), self.root).replace(os.sep, "/")

    def is_checked(self, relative_path):
        return relative_path.split("/", 1)[0] in CHECKED_TREES

    def read_cmake(self, directory, variables):
        cmake_file = os.path.join(directory, "CMakeLists.txt")
        if not os.path.isfile(cmake_file):
            return
        variables = dict(variables)  # a subdirectory has a scope of its own
        variables["CMAKE_CURRENT_SOURCE_DIR"] = directory
        variables["CMAKE_CURRENT_LIST_DIR"] = directory
        relative_file = self.relative(cmake_file)
        with open(cmake_file, encoding="utf-8") as f:
            text = f.read()
        for name, raw, line in commands(text):
            args = split_arguments(raw, variables)
            if name == "set" and args:
                values = args[1:]
                if "CACHE" in values:
                    values = values[:values.index("CACHE")]
                if "PARENT_SCOPE" in values:
                    continue
                variables[args[0]] = ";".join(values)
                if args[0] == "VEK_INCLUDE_ROOT" and values:
                    self.add_include_root(values[0])
            elif name == "list" and len(args) >= 2:
                self.list_command(args, variables)
            elif name == "add_subdirectory" and args:
                sub = os.path.normpath(os.path.join(directory, args[0]))
                if self.is_checked(self.relative(sub)) or sub == self.root:
                    self.read_cmake(sub, variables)
            elif not self.is_checked(relative_file):
                continue
            elif name == "vek_library" and len(args) >= 2:
                self.vek_library(args, directory, relative_file, line, variables)
            elif name in ("add_library", "add_executable") and args:
                kind = "library" if name == "add_library" else "executable"
                target = self.new_target(args[0], kind, relative_file, line)
                if target:
                    self.add_sources(target, args[1:], directory)
            elif name == "target_sources" and args and args[0] in self.targets:
                self.add_sources(self.targets[args[0]], args[1:], directory)
            elif name == "target_link_libraries" and args and args[0] in self.targets:
                self.targets[args[0]].depends.extend(
                    a for a in args[1:] if a not in ("PRIVATE", "PUBLIC", "INTERFACE"))

    @staticmethod
    def list_command(args, variables):
        """The forms of list() that build a library's arguments: APPEND, and
        TRANSFORM with PREPEND or APPEND, in place or into OUTPUT_VARIABLE."""
        operation, name = args[0], args[1]
        items = [item for item in variables.get(name, "").split(";") if item]
        if operation == "APPEND":
            variables[name] = ";".join(items + args[2:])
        elif operation == "TRANSFORM" and len(args) >= 4 and args[2] in ("PREPEND", "APPEND"):
            affix = args[3]
            items = [affix + item if args[2] == "PREPEND" else item + affix for item in items]
            output = args[args.index("OUTPUT_VARIABLE") + 1] if "OUTPUT_VARIABLE" in args[4:-1] else name
            variables[output] = ";".join(items)

    def add_include_root(self, path):
        path = os.path.normpath(path)
        if path not in self.include_roots:
            self.include_roots.append(path)

    def new_target(self, name, kind, cmake_file, line):
        if name in self.targets:
            self.faults.append("%s:%d: target %s is declared twice" % (cmake_file, line, name))
            return None
        target = Target(name, kind, cmake_file, len(self.targets))
        self.targets[name] = target
        return target

    def vek_library(self, args, directory, cmake_file, line, variables):
        head, lists = keyword_lists(args, ("ALSO", "DEPENDS"))
        if len(head) < 2:
            return
        if len(head) > 2:
            # A library is its folder: lists of the files it takes or leaves are
            # what this check exists to keep out.
            self.faults.append("%s:%d: vek_library(%s) takes one folder, then ALSO and DEPENDS; not %s" %
                               (cmake_file, line, head[0], " ".join(head[2:])))
            return
        target = self.new_target(head[0], "library", cmake_file, line)
        if not target:
            return
        target.line = line
        for folder in [head[1]] + (lists["ALSO"] or []):
            target.folders.append(self.relative(os.path.join(directory, folder)))
        target.depends.extend(lists["DEPENDS"] or [])
        # The library's headers are reached through the include root of its list.
        if variables.get("VEK_INCLUDE_ROOT"):
            self.add_include_root(variables["VEK_INCLUDE_ROOT"])

    def add_sources(self, target, args, directory):
        for arg in args:
            if arg in ("STATIC", "SHARED", "OBJECT", "INTERFACE", "MODULE", "PRIVATE", "PUBLIC"):
                continue
            path = os.path.normpath(os.path.join(directory, arg))
            if os.path.isfile(path):
                target.sources.add(self.relative(path))

    # The library of each file --------------------------------------------------

    def library_folders(self):
        """Each folder a library names, with the libraries that name it."""
        folders = {}
        for target in sorted(self.targets.values(), key=lambda t: t.order):
            for folder in target.folders:
                folders.setdefault(folder, []).append(target)
        return folders

    def enclosing_library(self, path):
        """The library of the nearest folder above a file's own, if any names it."""
        # The lists are read once before any file is asked about: build the map once.
        if self.folder_owners is None:
            self.folder_owners = self.library_folders()
        folders = self.folder_owners
        folder = os.path.dirname(path)
        while "/" in folder:
            folder = folder.rsplit("/", 1)[0]
            if folder in folders:
                return folders[folder][0]
        return None

    def owner_of(self, path):
        """The targets that claim a file (relative to the root). A library's folder
        claims first: a program that compiles a library's file into itself
        borrows the file, it does not move it to another layer."""
        claimed = [t for t in self.targets.values() if t.claims_by_folder(path)]
        if claimed:
            return claimed[:1]  # a folder of two libraries is reported by check_folders
        listed = [t for t in self.targets.values() if path in t.sources]
        if listed:
            return listed
        # A subfolder that no library names is its enclosing library's own.
        enclosing = self.enclosing_library(path)
        if enclosing:
            return [enclosing]
        # A header goes with the listed source of its name, else with the one
        # program whose sources stand beside it.
        stem = os.path.splitext(path)[0]
        named = [t for t in self.targets.values()
                 if any(os.path.splitext(s)[0] == stem for s in t.sources)]
        if named:
            return named
        folder = os.path.dirname(path)
        beside = [t for t in self.targets.values()
                  if any(os.path.dirname(s) == folder for s in t.sources)]
        return beside if len(beside) == 1 else []

    def reachable(self, name):
        seen = set()
        stack = [name]
        while stack:
            current = stack.pop()
            if current in seen or current not in self.targets:
                continue
            seen.add(current)
            stack.extend(self.targets[current].depends)
        return seen

    def layers_bottom_up(self):
        """The libraries in an order where each comes after all it links to; ties
        keep the order of declaration. None when the links form a cycle."""
        libraries = [t for t in self.targets.values() if t.kind == "library" and t.folders]
        names = {t.name for t in libraries}
        placed = []
        done = set()
        remaining = sorted(libraries, key=lambda t: t.order)
        while remaining:
            for target in remaining:
                below = {d for n in target.depends for d in self.reachable(n)} & names
                below.discard(target.name)
                if below <= done:
                    placed.append(target)
                    done.add(target.name)
                    remaining.remove(target)
                    break
            else:
                return None
        return placed

    # The checks ----------------------------------------------------------------

    def check_folders(self):
        for folder, libraries in sorted(self.library_folders().items()):
            if len(libraries) > 1:
                self.faults.append("%s:%d: folder %s holds files of two libraries, %s" %
                                   (libraries[1].cmake_file, libraries[1].line, folder,
                                    " and ".join(t.name for t in libraries)))
        for target in sorted(self.targets.values(), key=lambda t: t.order):
            if not target.folders:
                continue
            own = target.folders[0]
            for folder in target.folders[1:]:
                if folder.startswith(own + "/") or folder == platform_folder_of(own):
                    continue
                self.faults.append("%s:%d: %s's folder %s lies outside its own folder %s" %
                                   (target.cmake_file, target.line, target.name, folder, own))

    def check_built(self, owners):
        """A source in a subfolder that its library does not name is never compiled."""
        for path, owner in sorted(owners.items()):
            target = self.targets[owner]
            if (path.endswith((".c", ".cc", ".cpp")) and target.folders and
                    not target.claims_by_folder(path) and path not in target.sources):
                self.faults.append("%s:1: lies in a subfolder of %s that it does not build; name the folder "
                                   "among its ALSO folders, or give it a library of its own" % (path, owner))

    def check_cycles(self):
        for name, target in self.targets.items():
            for dependency in target.depends:
                if name in self.reachable(dependency):
                    self.faults.append("%s: %s links to %s, which links back to it" %
                                       (target.cmake_file, name, dependency))

    def source_files(self):
        for tree in CHECKED_TREES:
            for directory, subdirectories, files in os.walk(os.path.join(self.root, tree)):
                subdirectories.sort()
                for file in sorted(files):
                    if file.endswith(SOURCE_EXTENSIONS):
                        yield self.relative(os.path.join(directory, file))

    def resolve(self, including, include):
        candidates = [os.path.join(self.root, os.path.dirname(including), include)]
        candidates += [os.path.join(root, include) for root in self.include_roots]
        for candidate in candidates:
            if os.path.isfile(candidate):
                return self.relative(os.path.normpath(candidate))
        return None

    def check_includes(self):
        owners = {}
        for path in self.source_files():
            found = self.owner_of(path)
            if not found:
                self.faults.append("%s:1: belongs to no library or program the CMake lists declare" % path)
            elif len(found) > 1:
                self.faults.append("%s:1: claimed by %s at once" % (path, " and ".join(t.name for t in found)))
            else:
                owners[path] = found[0].name
        self.check_built(owners)
        for path, owner in owners.items():
            allowed = self.reachable(owner)
            # The files a target compiles in itself, and the headers that go with them.
            borrowed = {os.path.splitext(source)[0] for source in self.targets[owner].sources}
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    match = INCLUDE_RE.match(text)
                    if not match:
                        continue
                    included = self.resolve(path, match.group(1))
                    if included is None or included not in owners:
                        continue  # not ours, or already reported as belonging nowhere
                    target = owners[included]
                    if target not in allowed and os.path.splitext(included)[0] not in borrowed:
                        self.faults.append(
                            '%s:%d: includes "%s" of %s, but %s does not link to %s' %
                            (path, number, match.group(1), target, owner, target))

    # The README's table --------------------------------------------------------

    def layer_table(self):
        layers = self.layers_bottom_up() or []
        rows = ["| Library | Folder | Links to |", "|---|---|---|"]
        for target in layers:
            # The folder, and an operating-system folder beside it; subfolders go with it.
            own = target.folders[0]
            shown = [own] + [f for f in target.folders[1:] if not f.startswith(own + "/")]
            folders = ", ".join("`%s`" % folder for folder in shown)
            links = ", ".join(d for d in target.depends if d in self.targets)
            rows.append("| %s | %s | %s |" % (target.name, folders, links or "-"))
        return "\n".join(rows)

    def readme_block(self):
        return README_BEGIN + "\n" + self.layer_table() + "\n" + README_END

    def check_readme(self, write):
        readme = os.path.join(self.root, "README.md")
        try:
            with open(readme, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            self.faults.append("README.md:1: missing; it should hold the table of the layers")
            return
        begin = text.find(README_BEGIN)
        end = text.find(README_END)
        if begin < 0 or end < begin:
            self.faults.append("README.md:1: has no layer table between the markers \"%s\" and \"%s\"" %
                               (README_BEGIN, README_END))
            return
        current = text[begin:end + len(README_END)]
        if current == self.readme_block():
            return
        if write:
            with open(readme, "w", encoding="utf-8") as f:
                f.write(text[:begin] + self.readme_block() + text[end + len(README_END):])
            return
        line = text.count("\n", 0, begin) + 1
        self.faults.append("README.md:%d: the layer table does not match the CMake lists; "
                           "run python3 Tools/IncludeCheck/check_includes.py --write-readme" % line)


def platform_folder_of(folder):
    """The operating-system layer of a portable framework folder."""
    common = "Framework/Code/Common/"
    return "Framework/Code/Posix/" + folder[len(common):] if folder.startswith(common) else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--write-readme", action="store_true", help="rewrite the README's layer table")
    options = parser.parse_args()

    graph = Graph(options.root)
    variables = {"CMAKE_SOURCE_DIR": graph.root, "PROJECT_SOURCE_DIR": graph.root}
    graph.read_cmake(graph.root, variables)
    graph.check_cycles()
    graph.check_folders()
    if not graph.faults:
        graph.check_includes()
    graph.check_readme(options.write_readme)
    for fault in graph.faults:
        print(fault)
    if graph.faults:
        print("%d include layer fault(s)" % len(graph.faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
