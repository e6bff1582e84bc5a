#!/usr/bin/env python3
"""Tests of scripts/check_layers.py on small trees made in a temporary folder."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

# Files every tree starts from: includes that all point down.
CLEAN_TREE = {
    "engine/core/math.h": "#pragma once\n",
    "engine/render/mesh.h": '#pragma once\n#include "engine/core/math.h"\n',
    "engine/bundle/loader.cpp": '#include "engine/render/mesh.h"\n#include <vector>\n',
    "core/enumerations.h": '#pragma once\n#include "engine/render/mesh.h"\n',
    "presentation/table.h": '#pragma once\n#include "core/enumerations.h"\n',
    "ui/canvas.cpp": '#include "ui/canvas.h"\n#include "presentation/table.h"\n',
    "ui/canvas.h": "#pragma once\n",
    "model/model.cpp": '#include "ui/canvas.h"\n#include "core/enumerations.h"\n',
    "content/assets.cpp": '#include "model/model.h"\n',
    "scenes/levels.cpp": '#include "app/manager.h"\n',
    "apps/velmora/main.cpp": '#include "samples/tour/tour.h"\n#include "scenes/levels.h"\n',
    "tools/studio/main.cpp": '#include "tools/studio/element.h"\n#include "core/enumerations.h"\n',
    # A test's own helper and a third-party header are not layers.
    "ui/helper_user.cpp": '#include "ui_test_world.h"\n#include "nlohmann/json.hpp"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True,
                                text=True, check=False)
        return result.returncode, result.stdout + result.stderr


class CheckLayers(unittest.TestCase):
    def test_a_tree_whose_includes_point_down_passes(self):
        status, output = run(CLEAN_TREE)
        self.assertEqual(status, 0, output)
        self.assertIn("every include points down", output)

    def test_an_include_against_the_order_fails_naming_file_and_line(self):
        cases = [
            # (file, its text, the location reported, what the reason says)
            ("core/settings.h", '#pragma once\n#include "core/enumerations.h"\n#include "ui/canvas.h"\n',
             'core/settings.h:3: includes "ui/canvas.h"', "ui/ (layer 3) is above core/ (layer 0)"),
            ("presentation/fixing.cpp", '#  include "ui/canvas.h"\n',
             'presentation/fixing.cpp:1: includes "ui/canvas.h"', "above presentation/"),
            ("model/bundle.cpp", '\n#include "content/assets.h"\n', "model/bundle.cpp:2:", "above model/"),
            ("samples/tour/tour.cpp", '#include "tools/studio/element.h"\n', "samples/tour/tour.cpp:1:",
             "tools/ (layer 12) is beside samples/ (layer 12)"),
            ("engine/core/log.cpp", '#include "core/enumerations.h"\n', "engine/core/log.cpp:1:",
             "the engine includes application code"),
            ("engine/render/mesh.cpp", '#include "engine/ui/text.h"\n', "engine/render/mesh.cpp:1:",
             "engine/ui (engine layer 3) is above engine/render (engine layer 2)"),
            ("engine/physics/shapes.h", '#include "engine/animation/clip.h"\n', "engine/physics/shapes.h:1:",
             "beside engine/physics"),
        ]
        for name, text, location, reason in cases:
            with self.subTest(name=name):
                status, output = run({**CLEAN_TREE, name: text})
                self.assertEqual(status, 1, output)
                self.assertIn(location, output)
                self.assertIn(reason, output)
                # Only the planted include is reported.
                self.assertEqual(output.count(": includes "), 1, output)

    def test_a_folder_without_the_layers_is_an_error(self):
        status, output = run({"README.md": "nothing here\n"})
        self.assertEqual(status, 2, output)
        self.assertIn("no application or engine folder", output)


if __name__ == "__main__":
    unittest.main()
