"""The include check on small trees of its own: a foundation, a layer in a
subfolder of it, a common layer with its platform folder, a game library split
into families and an OpenGL layer, declared the way our CMake lists declare
them."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Tools", "IncludeCheck"))
import check_includes  # noqa: E402

FRAMEWORK_LISTS = """
set(VEK_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/Code)
vek_library(base Code/Common/Shared)
vek_library(engine Code/Common/Engine ALSO Code/Posix/Engine DEPENDS base ZLIB::ZLIB)
# The XML files stand on the engine: a layer of their own, in a subfolder.
vek_library(files Code/Common/Shared/Data
  DEPENDS engine)
vek_library(graphics Code/Common/Graphics DEPENDS files)
vek_library(opengl Code/OpenGL/Graphics DEPENDS graphics)
"""

GAME_LISTS = """set(VEK_INCLUDE_ROOT ${CMAKE_SOURCE_DIR}/Code)
set(FAMILIES Player)
list(APPEND FAMILIES Movement)
list(TRANSFORM FAMILIES PREPEND Game/Simulators/ OUTPUT_VARIABLE _folders)
vek_library(game Game/World DEPENDS opengl)
vek_library(simulators Game/Simulators ALSO ${_folders} DEPENDS game)
"""

TREE = {
    "CMakeLists.txt": "add_subdirectory(Framework)\nadd_subdirectory(Code)\nadd_subdirectory(Tools)\n"
                      "add_subdirectory(Tests)\n",
    "Framework/CMakeLists.txt": FRAMEWORK_LISTS,
    "Framework/Code/Common/Shared/Log.h": "#pragma once\n",
    "Framework/Code/Common/Shared/Log.cpp": '#include "Common/Shared/Log.h"\n#include <string>\n',
    "Framework/Code/Common/Shared/Data/Xml.h": '#pragma once\n#include "Common/Engine/File.h"\n',
    "Framework/Code/Common/Shared/Data/Xml.cpp": '#include "Xml.h"\n',
    "Framework/Code/Common/Engine/File.h": '#pragma once\n#include "Common/Shared/Log.h"\n',
    "Framework/Code/Posix/Engine/FileHandler.cpp": '#include "Common/Engine/File.h"\n',
    "Framework/Code/Common/Graphics/View.h": '#pragma once\n#include "Common/Shared/Log.h"\n',
    "Framework/Code/Common/Graphics/View.cpp": '#include "Common/Graphics/View.h"\n#include "Common/Shared/Data/Xml.h"\n',
    "Framework/Code/OpenGL/Graphics/Shader.cpp": '#include "Common/Graphics/View.h"\n',
    "Code/CMakeLists.txt": GAME_LISTS,
    "Code/Game/World/World.cpp": '#include "OpenGL/Graphics/Shader.h"\n#include "Common/Shared/Log.h"\n',
    # A family of the simulators, and a header-only subfolder that no list names.
    "Code/Game/Simulators/Player/PlayerSimulator.cpp": '#include "Game/Simulators/Shared/Names.h"\n',
    "Code/Game/Simulators/Shared/Names.h": '#pragma once\n#include "Game/World/World.h"\n',
    "Code/Game/World/World.h": "#pragma once\n",
    "Framework/Code/OpenGL/Graphics/Shader.h": "#pragma once\n",
    "Tools/CMakeLists.txt": "add_executable(tool Gen/Gen.cpp)\ntarget_link_libraries(tool PRIVATE base)\n"
                            # A program that compiles a library's file in itself.
                            "add_executable(viewer Viewer/Viewer.cpp "
                            "${CMAKE_SOURCE_DIR}/Framework/Code/Common/Graphics/View.cpp)\n"
                            "target_link_libraries(viewer PRIVATE base)\n"
                            # A program and the library of its own folder.
                            "add_library(gen_model STATIC Gen/Model.cpp)\n"
                            "target_link_libraries(tool PRIVATE gen_model)\n",
    "Tools/Gen/Model.h": "#pragma once\n",
    "Tools/Gen/Model.cpp": '#include "Model.h"\n',
    "Tools/Viewer/Viewer.cpp": '#include "Common/Graphics/View.h"\n',
    "Tools/Gen/Gen.cpp": '#include "Gen.h"\n#include "Common/Shared/Log.h"\n',
    "Tools/Gen/Gen.h": "#pragma once\n",
    # The tests' own targets compile framework files but are no layer.
    "Tests/CMakeLists.txt": "add_executable(fuzz ../Framework/Code/Common/Shared/Data/Xml.cpp)\n",
}


class IncludeCheckTest(unittest.TestCase):
    def make_tree(self, changes=None):
        root = tempfile.mkdtemp(prefix="include-check-")
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        files = dict(TREE)
        files.update(changes or {})
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        # A README whose table is written from the lists, as the real one is.
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write("# Layout\n\n%s\n%s\n" % (check_includes.README_BEGIN, check_includes.README_END))
        self.run_check(root, "--write-readme")
        return root

    def run_check(self, root, *options):
        out = io.StringIO()
        argv = sys.argv
        sys.argv = ["check_includes.py", root] + list(options)
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                code = check_includes.main()
        finally:
            sys.argv = argv
        return code, out.getvalue().splitlines()

    def test_a_tree_that_keeps_its_layers_passes(self):
        code, faults = self.run_check(self.make_tree())
        self.assertEqual(faults, [])
        self.assertEqual(code, 0)

    def test_a_wrong_include_names_the_file_the_line_and_both_libraries(self):
        cases = [
            # A foundation file including the layer in its subfolder.
            ("Framework/Code/Common/Shared/Log.cpp",
             '#include "Common/Shared/Log.h"\n#include "Common/Shared/Data/Xml.h"\n',
             'Framework/Code/Common/Shared/Log.cpp:2: includes "Common/Shared/Data/Xml.h" of files, '
             "but base does not link to files"),
            # The platform folder is its library's own, and as low.
            ("Framework/Code/Posix/Engine/FileHandler.cpp",
             '#include "Common/Graphics/View.h"\n',
             'Framework/Code/Posix/Engine/FileHandler.cpp:1: includes "Common/Graphics/View.h" of graphics, '
             "but engine does not link to graphics"),
            # A header of a subfolder no list names goes with the library above it.
            ("Code/Game/World/World.cpp",
             '#include "Common/Shared/Log.h"\n#include "Game/Simulators/Shared/Names.h"\n',
             'Code/Game/World/World.cpp:2: includes "Game/Simulators/Shared/Names.h" of simulators, '
             "but game does not link to simulators"),
            # A common file including OpenGL code.
            ("Framework/Code/Common/Graphics/View.h",
             '#pragma once\n\n#include "OpenGL/Graphics/Shader.h"\n',
             'Framework/Code/Common/Graphics/View.h:3: includes "OpenGL/Graphics/Shader.h" of opengl, '
             "but graphics does not link to opengl"),
            # The framework including the game, whose folder is not on its path.
            ("Framework/Code/Common/Engine/File.h",
             '#include "Game/World/World.h"\n',
             'Framework/Code/Common/Engine/File.h:1: includes "Game/World/World.h" of game, '
             "but engine does not link to game"),
            # A header found beside the including file, in the layer's subfolder.
            ("Framework/Code/Common/Shared/Log.h",
             '#include "Data/Xml.h"\n',
             'Framework/Code/Common/Shared/Log.h:1: includes "Data/Xml.h" of files, but base does not link to files'),
            # A program that borrows one file of a layer, and includes another.
            ("Tools/Viewer/Viewer.cpp",
             '#include "Common/Graphics/View.h"\n#include "Common/Shared/Data/Xml.h"\n',
             'Tools/Viewer/Viewer.cpp:2: includes "Common/Shared/Data/Xml.h" of files, but viewer does not link to '
             'files'),
            # A header of a folder of two targets goes with the source of its name.
            ("Tools/Gen/Model.h",
             '#pragma once\n#include "Common/Shared/Log.h"\n',
             'Tools/Gen/Model.h:2: includes "Common/Shared/Log.h" of base, but gen_model does not link to base'),
            # A program including a layer it does not link.
            ("Tools/Gen/Gen.h",
             '#include "Common/Engine/File.h"\n',
             'Tools/Gen/Gen.h:1: includes "Common/Engine/File.h" of engine, but tool does not link to engine'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                changes = {path: text, "Code/Game/Simulators/Player/PlayerSimulator.h": "#pragma once\n"}
                code, faults = self.run_check(self.make_tree(changes))
                self.assertEqual(faults, [expected])
                self.assertEqual(code, 1)

    def test_a_file_that_belongs_to_no_library_is_named(self):
        code, faults = self.run_check(self.make_tree({"Framework/Code/Common/Audio/Sound.cpp": "\n"}))
        self.assertEqual(faults, ["Framework/Code/Common/Audio/Sound.cpp:1: belongs to no library or program "
                                  "the CMake lists declare"])
        self.assertEqual(code, 1)

    def test_each_library_is_its_folder(self):
        cases = [
            # Two libraries naming one folder.
            ({"Framework/CMakeLists.txt": FRAMEWORK_LISTS + "vek_library(xml Code/Common/Shared/Data DEPENDS base)\n"},
             "Framework/CMakeLists.txt:10: folder Framework/Code/Common/Shared/Data holds files of two libraries, "
             "files and xml"),
            # A folder of a library's own that lies elsewhere.
            ({"Framework/CMakeLists.txt": FRAMEWORK_LISTS +
              "vek_library(audio Code/Common/Audio ALSO Code/Common/Sound DEPENDS base)\n"},
             "Framework/CMakeLists.txt:10: audio's folder Framework/Code/Common/Sound lies outside its own folder "
             "Framework/Code/Common/Audio"),
            # Lists of files that split a folder between libraries.
            ({"Framework/CMakeLists.txt": FRAMEWORK_LISTS.replace("vek_library(base Code/Common/Shared)",
                                                                  "vek_library(base Code/Common/Shared EXCLUDE Xml)")},
             "Framework/CMakeLists.txt:3: vek_library(base) takes one folder, then ALSO and DEPENDS; not EXCLUDE Xml"),
            # A source in a family folder that the library does not name is never built.
            ({"Code/Game/Simulators/Combat/HealthSimulator.cpp": '#include "Game/World/World.h"\n'},
             "Code/Game/Simulators/Combat/HealthSimulator.cpp:1: lies in a subfolder of simulators that it does not "
             "build; name the folder among its ALSO folders, or give it a library of its own"),
        ]
        for changes, expected in cases:
            with self.subTest(expected=expected):
                code, faults = self.run_check(self.make_tree(changes))
                self.assertEqual(faults, [expected])
                self.assertEqual(code, 1)

    def test_a_library_added_to_the_lists_is_checked_and_listed(self):
        lists = FRAMEWORK_LISTS + "vek_library(audio Code/Common/Audio DEPENDS engine)\n"
        root = self.make_tree({"Framework/CMakeLists.txt": lists,
                               "Framework/Code/Common/Audio/Sound.cpp": '#include "Common/Shared/Data/Xml.h"\n'})
        code, faults = self.run_check(root)
        self.assertEqual(faults, ['Framework/Code/Common/Audio/Sound.cpp:1: includes "Common/Shared/Data/Xml.h" of '
                                  "files, but audio does not link to files"])
        with open(os.path.join(root, "README.md")) as f:
            self.assertIn("| audio | `Framework/Code/Common/Audio` | engine |", f.read())

    def test_the_readme_table_lists_the_layers_bottom_up_and_must_match(self):
        root = self.make_tree()
        with open(os.path.join(root, "README.md")) as f:
            table = [line for line in f.read().splitlines() if line.startswith("| ")][1:]
        self.assertEqual([row.split(" | ")[0][2:] for row in table], ["base", "engine", "files", "graphics", "opengl",
                                                                       "game", "simulators"])
        self.assertIn("| base | `Framework/Code/Common/Shared` | - |", table)
        self.assertIn("| engine | `Framework/Code/Common/Engine`, `Framework/Code/Posix/Engine` | base |", table)
        self.assertIn("| files | `Framework/Code/Common/Shared/Data` | engine |", table)
        # The families are the library's own subfolders: its row names its folder alone.
        self.assertIn("| simulators | `Code/Game/Simulators` | game |", table)

        # A library declared later changes the table: the stale one fails the check.
        lists = FRAMEWORK_LISTS.replace("DEPENDS files)", "DEPENDS files engine)")
        with open(os.path.join(root, "Framework/CMakeLists.txt"), "w") as f:
            f.write(lists)
        code, faults = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertEqual(len(faults), 1)
        self.assertTrue(faults[0].startswith("README.md:3: the layer table does not match the CMake lists"))

    def test_links_that_form_a_cycle_are_a_fault(self):
        lists = FRAMEWORK_LISTS.replace("DEPENDS base ZLIB::ZLIB", "DEPENDS base files")
        code, faults = self.run_check(self.make_tree({"Framework/CMakeLists.txt": lists}))
        self.assertEqual(code, 1)
        self.assertIn("Framework/CMakeLists.txt: engine links to files, which links back to it", faults)


if __name__ == "__main__":
    unittest.main()
