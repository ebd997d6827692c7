#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads a vCard file with python3-vobject, an independent vCard reader, and
# prints what each card holds, one item a line, tab-separated, the items of a
# card sorted, the cards in file order:
#   N <family> <given> / FN <text> / TEL <number> <types> / BDAY <date>
#   EMAIL, URL, NOTE <text> / ADR <street>
import sys

import vobject


def main(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    cards = 0
    for card in vobject.readComponents(text):
        cards += 1
        items = []
        for child in card.getChildren():
            name = child.name.upper()
            if name == "N":
                items.append("N\t%s\t%s" % (child.value.family, child.value.given))
            elif name == "TEL":
                types = ",".join(sorted(t.lower() for t in child.params.get("TYPE", [])))
                items.append("TEL\t%s\t%s" % (child.value, types))
            elif name in ("FN", "EMAIL", "URL", "NOTE", "BDAY"):
                items.append("%s\t%s" % (name, child.value))
            elif name == "ADR":
                items.append("ADR\t%s" % child.value.street)
        print("CARD")
        for item in sorted(items):
            print(item)
    print("CARDS\t%d" % cards)


if __name__ == "__main__":
    main(sys.argv[1])
