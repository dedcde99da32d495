#!/usr/bin/python3
# Stands in for "powershell" or "cscript" (by the name it is started under) in shortcut tests.
# Records its arguments (and, as cscript, the script file), then behaves as <name>.json beside
# it says: print to stdout/stderr, create the shortcut at the path read back from the script's
# string literal, end by a signal or with an exit code.
import json
import os
import re
import signal
import sys

name = os.path.basename(sys.argv[0])
here = os.path.dirname(os.path.abspath(sys.argv[0]))
with open(os.path.join(here, name + ".json"), encoding="utf-8") as f:
    behaviour = json.load(f)

record = {"args": sys.argv[1:]}
QUOTES = "'\u2018\u2019\u201a\u201b"
if name == "cscript":
    with open(sys.argv[2], "rb") as f:
        record["script"] = f.read().decode("utf-8", "surrogateescape")
    # A VBScript string literal: "" stands for one double quote.
    found = re.search(r'CreateShortcut\("((?:[^"]|"")*)"\)', record["script"])
    link = found.group(1).replace('""', '"') if found else None
else:
    # A PowerShell single-quoted literal: any two single-quote characters stand for one.
    found = re.search("CreateShortcut\\('((?:[^%s]|[%s][%s])*)'\\)" % (QUOTES, QUOTES, QUOTES),
                      sys.argv[-1])
    link = re.sub("([%s])[%s]" % (QUOTES, QUOTES), r"\1", found.group(1)) if found else None

with open(os.path.join(here, name + ".record.json"), "w", encoding="utf-8") as f:
    json.dump(record, f, ensure_ascii=True)

if behaviour.get("create") and link:
    with open(link.encode("utf-8", "surrogateescape"), "w") as f:
        f.write("made by " + name)
sys.stdout.write(behaviour.get("stdout", ""))
sys.stderr.write(behaviour.get("stderr", ""))
sys.stdout.flush()
sys.stderr.flush()
if behaviour.get("signal"):
    os.kill(os.getpid(), behaviour["signal"])
sys.exit(behaviour.get("exit", 0))
