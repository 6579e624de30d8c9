#!/usr/bin/env python3
"""Writes each panel's widget places into its background row of the manifests.

    label_controls.py <rackweave-panels> <manifest folder>

For every manifest row of a unit's background, the panel the factory builds
for that unit is asked for its widgets (rackweave-panels dump); the row's
outline= and control= options are replaced by the widgets' places: a bound
control as control="x,y,w,h,<its parameter's name>", every other placed
widget as outline=x,y,w,h. Run it again whenever a panel's table changes; the
panel tests fail while a row and its panel disagree.
"""
import json
import re
import subprocess
import sys
from pathlib import Path


def dump(tool, name):
    out = subprocess.run([tool, "dump", name], capture_output=True, text=True)
    return json.loads(out.stdout) if out.returncode == 0 else None


def options_for(panel):
    opts = []
    for w in panel["children"]:
        # Hidden widgets that have a place show at times (a program's extra knobs): they count too.
        if w["width"] <= 0 or w["height"] <= 0 or "page" in w:
            continue
        place = f'{w["x"]},{w["y"]},{w["width"]},{w["height"]}'
        name = w.get("parameter", "")
        if w["index"] >= 0 and name:
            control = name.split(": ", 1)[1] if ": " in name else name
            opts.append(f'control="{place},{control.strip()}"')
        else:
            opts.append(f"outline={place}")
    return opts


def main():
    tool, folder = sys.argv[1], Path(sys.argv[2])
    row = re.compile(r"^(Images/Equipment/(\w+)/\S+)(\s+background\s+\d+\s+\d+x\d+)(.*)$")
    for manifest in sorted(folder.glob("*.manifest")):
        lines = manifest.read_text().split("\n")
        changed = False
        for i, line in enumerate(lines):
            m = row.match(line)
            if not m:
                continue
            path, code = m.group(1), m.group(2)
            panel = None
            for name in (code, code + "_2"):
                panel = dump(tool, name)
                if panel:
                    break
            if not panel or "Images/Equipment/" + panel["background"] != path:
                continue
            rest = re.sub(r'\s*(outline=\S+|control="[^"]*")', "", m.group(4))
            new = path + m.group(3) + rest + " " + " ".join(options_for(panel))
            if new != line:
                lines[i] = new.rstrip()
                changed = True
        if changed:
            manifest.write_text("\n".join(lines))
            print(manifest.name)


if __name__ == "__main__":
    main()
