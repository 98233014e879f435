#!/usr/bin/env python3
"""The include check of every build on small made-up source trees: which include lines cross the
editor's layers.

Usage: check_layers_test.py <cmake program> <path of CheckLayers.cmake>
"""

import os
import subprocess
import sys
import tempfile

# (what, {source: include line}, passes, words the failure must show)
TABLE = [
    ("a folder includes a lower one", {"widgets/Box.cpp": '#include "common/Model.h"'}, True, []),
    ("a panel includes an editing part", {"composition/Panel.cpp": '#include "inspector/Tree.h"'}, True, []),
    ("the foundation includes the shell", {"common/Model.cpp": '#include "shell/Window.h"'}, False,
     ['common/Model.cpp: #include "shell/Window.h" (above common)']),
    ("a folder includes a later one of its layer", {"media/Bin.cpp": '#include "composition/Shot.h"'}, False,
     ["media/Bin.cpp", "(above media)"]),
    ("an indented include is read too", {"commands/Cmd.cpp": '  #  include "inspector/Row.h"'}, False,
     ["commands/Cmd.cpp"]),
    ("the foundation includes its resources", {"common/Icons.cpp": '#include "resources/Resources.h"'}, True,
     []),
    ("render reaches only the foundation", {"render/Job.cpp": '#include "widgets/Menu.h"'}, False,
     ["render/Job.cpp", "(above render)"]),
    ("render includes the foundation", {"render/Job.cpp": '#include "common/Model.h"'}, True, []),
    ("the render client includes a service", {"renderclient/Main.cpp": '#include "exporter/Queue.h"'}, True,
     []),
    ("the render client includes an edit", {"renderclient/Main.cpp": '#include "commands/Cmd.h"'}, False,
     ["renderclient/Main.cpp", "(above renderclient)"]),
    ("the host server includes a panel", {"hostserver/Server.cpp": '#include "sequence/Model.h"'}, False,
     ["hostserver/Server.cpp"]),
    ("the start-up includes everything", {"app/Main.cpp": '#include "shell/Window.h"'}, True, []),
    ("the engines, qvtl and platform are below every folder",
     {"common/A.cpp": '#include "engines/ledra/Asset.h"', "common/B.cpp": '#include "qvtl/Id.h"'}, True, []),
    ("tests include anything", {"tests/common/T.cpp": '#include "app/Main.h"'}, True, []),
    ("an engine still includes no editor folder", {"engines/ledra/Asset.cpp": '#include "common/Model.h"'},
     False, ["engines/ledra/Asset.cpp", "(above engines/ledra)"]),
]


def run(cmake, script, sources):
    with tempfile.TemporaryDirectory() as root:
        for path, line in sources.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write("// a made-up source\n" + line + "\n")
        done = subprocess.run([cmake, f"-DROOT={root}", "-P", script],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main(argv):
    cmake, script = argv[1], argv[2]
    failed = 0
    for what, sources, passes, words in TABLE:
        code, output = run(cmake, script, sources)
        problems = []
        if (code == 0) != passes:
            problems.append(f"exit status {code}, expected it to {'pass' if passes else 'fail'}")
        problems += [f"does not say {word!r}" for word in words if word not in output]
        if problems:
            failed += 1
            print(f"FAIL {what}: {'; '.join(problems)}\n{output}")
        else:
            print(f"ok   {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
