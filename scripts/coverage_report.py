#!/usr/bin/env python3
"""Prints the coverage command's tables from gcovr's JSON reports.

Usage: coverage_report.py <play-through.json> <bundle-game.json>

One row per library of the README's layer table with its executable lines
and the share each run ran, then the game, the framework and both; then the
kinds each run never used. Start-up registers and reads every kind, so the
kinds are told apart by the call counts of the functions that use one: a
component type by its table's Add, a behaviour node kind by its execute
function, a script node kind by its Evaluate, a sequence kind by its
start (the sequence simulator's Add of the kind). A simulator is idle when
its per-frame pass (Update and UpdateFrame) ran but no line in it ever ran
more often than the pass itself (no loop of it found an element) and no other
function of it but its constructor ran.
"""

import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def load(path):
    with open(path) as f:
        data = json.load(f)
    files = {}
    for entry in data["files"]:
        name = entry["file"]
        if name.startswith(str(ROOT) + "/"):
            name = name[len(str(ROOT)) + 1:]
        files[name] = entry
    return files


def layer_table():
    """(library, [folders]) from the README's layer table, bottom to top."""
    text = (ROOT / "README.md").read_text()
    start = text.index("<!-- layer table")
    end = text.index("<!-- end of layer table")
    rows = []
    for line in text[start:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("vek_"):
            continue
        rows.append((cells[0], re.findall(r"`([^`]+)`", cells[1])))
    return rows


def library_of(path, folders):
    """The library of the deepest folder the file stands in."""
    best, depth = None, -1
    for library, folder in folders:
        if path.startswith(folder + "/") and folder.count("/") > depth:
            best, depth = library, folder.count("/")
    return best


def executable_lines(entry):
    return [line for line in entry["lines"] if not line.get("gcovr/noncode")]


def line_shares(files, libraries):
    folders = [(lib, folder) for lib, fs in libraries for folder in fs]
    totals = {}
    for path, entry in files.items():
        library = library_of(path, folders)
        if library is None:
            continue
        lines = executable_lines(entry)
        ran = sum(1 for line in lines if line["count"] > 0)
        for key in (library, path.split("/")[0], "total"):
            t = totals.setdefault(key, [0, 0])
            t[0] += len(lines)
            t[1] += ran
    return totals


# Demangled names are compared without the namespaces, the address-of signs
# and the spaces after commas that source and demangler write differently.
def normalise(name):
    name = name.replace("(anonymous namespace)::", "").replace("vek::", "")
    name = name.replace("&", "").replace(", ", ",")
    return re.sub(r"\s+const\b", " const", name)


def call_counts(files, under=("Code/", "Framework/")):
    """(path, normalised name, count, line) of every function under the folders."""
    found = []
    for path, entry in files.items():
        if not path.startswith(under):
            continue
        for fn in entry.get("functions", []):
            found.append((path, normalise(fn["name"]), fn["execution_count"], fn["lineno"]))
    return found


def count_of(functions, pattern):
    """The summed count of the functions whose name matches, or None."""
    regex = re.compile(pattern)
    counts = [count for _, name, count, _ in functions if regex.search(name)]
    return sum(counts) if counts else None


def source(path):
    return (ROOT / path).read_text()


def split_arguments(text):
    """The top-level comma-separated arguments of a call's argument text."""
    args, depth, current = [], 0, ""
    for ch in text:
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        if ch == "," and depth == 0:
            args.append(current.strip())
            current = ""
        else:
            current += ch
    args.append(current.strip())
    return args


def called(expression):
    """A pattern for the function a source expression names."""
    expression = normalise(re.sub(r"\s+", " ", expression)).replace(" ", "")
    return r"(^|[ :])" + re.escape(expression) + r"\("


def component_types():
    names = re.findall(r'RegisterComponentType<\w+>\("(\w+)"',
                       source("Code/Game/Entities/GameComponentTypes.cpp"))
    return [(name, r"ECTable<" + name + r">::Add\(") for name in ["Entity"] + names]


def behaviour_kinds():
    names = re.findall(r'\{"(\w+)", (?:\w+|\d+), \d+\}', source("Code/Game/Behaviors/BehaviorNodeKinds.cpp"))
    executes = {}
    for path in sorted((ROOT / "Code/Game/BehaviorNodes").glob("*.cpp")):
        text = path.read_text()
        for match in re.finditer(r"\.SetFunctions\(", text):
            depth, i = 1, match.end()
            while depth:
                depth += {"(": 1, ")": -1}.get(text[i], 0)
                i += 1
            args = split_arguments(text[match.end():i - 1])
            kind = re.sub(r"^(BehaviorKind|Kind)", "", args[0])
            executes[kind] = args[2].lstrip("&")
    return [(name, called(executes.get(name, "Execute" + name))) for name in names]


def script_kinds(path, pattern, functions):
    """A kind's own Evaluate; a kind that evaluates through the callback base
    counts by the script simulator's handler of its name."""
    handlers = dict(re.findall(r'\{"(\w+)", &ScriptSimulator::(\w+)\}',
                               source("Code/Game/Simulators/Story/ScriptSimulator.cpp")))
    names = {name for _, name, _, _ in functions}
    kinds = []
    for name, cls in re.findall(pattern, source(path)):
        own = called(cls + "::Evaluate")
        if not any(re.search(own, n) for n in names) and name in handlers:
            own = called("ScriptSimulator::" + handlers[name])
        kinds.append((name, own))
    return kinds


def sequence_kinds():
    """Every start goes through the sequence simulator's Add of the kind."""
    pairs = re.findall(r'\{"(\w+)", Maker<(\w+)>\(\)\}', source("Code/Game/Sequences/SequenceRegistry.cpp"))
    return [(name, r"SequenceSimulator::Add<" + cls + r">\(") for name, cls in pairs]


def idle_simulators(files):
    """Per simulator with a per-frame pass: "idle" when the pass ran but no
    loop of it ever found an element and nothing else of the simulator but its
    construction ever ran, "busy" when either did, "not run"."""
    state = {}
    for path, entry in files.items():
        if not path.startswith("Code/Game/Simulators/"):
            continue
        functions = sorted((fn["lineno"], normalise(fn["name"]), fn["execution_count"])
                           for fn in entry.get("functions", []))
        starts = [line for line, name, _ in functions if "{lambda" not in name]
        counts = {line["line_number"]: line["count"] for line in executable_lines(entry)}
        for lineno, name, calls in functions:
            m = re.search(r"(\w+Simulator)::(~?\w+)[<(]", name)
            if not m:
                continue
            sim, member = m.groups()
            s = state.setdefault(sim, {"calls": 0, "busy": False, "pass": False})
            in_pass = member in ("Update", "UpdateFrame")
            if in_pass and "{lambda" not in name:
                later = [line for line in starts if line > lineno]
                end = later[0] if later else max(counts, default=lineno) + 1
                s["pass"] = True
                s["calls"] += calls
                s["busy"] |= any(count > calls for line, count in counts.items() if lineno < line < end)
            elif member not in (sim, "~" + sim):
                s["busy"] |= calls > 0
    return {sim: "not run" if not s["calls"] else "busy" if s["busy"] else "idle"
            for sim, s in state.items() if s["pass"]}


def main():
    runs = [load(sys.argv[1]), load(sys.argv[2])]
    heads = ("play-through", "bundle game")
    libraries = layer_table()
    shares = [line_shares(files, libraries) for files in runs]

    def share(totals, key):
        lines, ran = totals.get(key, (0, 0))
        return f"{100.0 * ran / lines:5.1f} %" if lines else "    -  "

    print(f"{'Library':28} {'Folder':42} {'Lines':>7}  {heads[0]:>12}  {heads[1]:>12}")
    rows = [(lib, ", ".join(folders), lib) for lib, folders in libraries]
    rows += [("game", "Code/", "Code"), ("framework", "Framework/", "Framework"), ("total", "", "total")]
    for label, folder, key in rows:
        if label == "game":
            print()
        lines = max(s.get(key, (0, 0))[0] for s in shares)
        print(f"{label:28} {folder:42} {lines:7}  {share(shares[0], key):>12}  {share(shares[1], key):>12}")

    functions = [call_counts(files) for files in runs]
    every = functions[0] + functions[1]
    groups = [
        ("component types never made", component_types()),
        ("behaviour node kinds never executed", behaviour_kinds()),
        ("game script node kinds never evaluated",
         script_kinds("Code/Game/Script/ScriptNodesGame.cpp", r'\{"(\w+)", &MakeScriptNode<(\w+)>\}', every)),
        ("framework script node kinds never evaluated",
         script_kinds("Framework/Code/Common/Script/FrameworkScriptNodes.cpp",
                      r'RegisterScriptNode\("(\w+)", &MakeScriptNode<(\w+)>\)', every)),
        ("sequence kinds never started", sequence_kinds()),
    ]
    for title, kinds in groups:
        counts = [[count_of(fns, pattern) for _, pattern in kinds] for fns in functions]
        unknown = [name for (name, _), a, b in zip(kinds, *counts) if a is None and b is None]
        never = [(name, a, b) for (name, _), a, b in zip(kinds, *counts) if not a or not b]
        tally = [sum(1 for c in run if c == 0) for run in counts]
        print(f"\n{title[0].upper() + title[1:]} ({tally[0]} of {len(kinds) - len(unknown)} in the play-through, "
              f"{tally[1]} in the bundle game):")
        print(f"  {'':36} {heads[0]:>12}  {heads[1]:>12}")
        for name, a, b in never:
            if name in unknown:
                continue
            cell = lambda c: "never" if not c else str(c)
            print(f"  {name:36} {cell(a):>12}  {cell(b):>12}")
        if unknown:
            print(f"  (no function found for: {', '.join(unknown)})")

    states = [idle_simulators(files) for files in runs]
    names = sorted(set(states[0]) | set(states[1]))
    tally = [sum(1 for sim in names if run.get(sim) == "idle") for run in states]
    print(f"\nSimulators whose per-frame pass never found anything ({tally[0]} of {len(names)} "
          f"in the play-through, {tally[1]} in the bundle game):")
    print(f"  {'':36} {heads[0]:>12}  {heads[1]:>12}")
    for sim in names:
        if "idle" in (states[0].get(sim), states[1].get(sim)):
            print(f"  {sim:36} {states[0].get(sim, '-'):>12}  {states[1].get(sim, '-'):>12}")


if __name__ == "__main__":
    main()
