# Run by freecadcmd under callgrind (bench/freecad-open-cost.sh): opens each document of the list
# twice, closing it in between, and has callgrind write its counts after each open. Callgrind
# collects only inside App::Application::openDocuments (--toggle-collect), so each dump holds
# exactly one open: the first ("cold") also loads the Python modules the document's objects need,
# the second ("warm") is the open a running FreeCAD does.
#
#   QOR_CG_DUMP=libdump.so QOR_FC_LIST=files.txt freecadcmd bench/freecad-open-twice.py
import ctypes
import os

import FreeCAD

dump = ctypes.CDLL(os.environ["QOR_CG_DUMP"]).qor_callgrind_dump
dump.argtypes = [ctypes.c_char_p]
with open(os.environ["QOR_FC_LIST"]) as listing:
    paths = [line.strip() for line in listing if line.strip()]
for path in paths:
    for attempt in ("cold", "warm"):
        document = FreeCAD.openDocument(path)
        dump(("%s %s" % (attempt, path)).encode())
        FreeCAD.closeDocument(document.Name)
