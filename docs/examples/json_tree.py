#!/usr/bin/env python3
"""Turns a JSON file into a tree text for stromy.

    json_tree.py [-d LABELS] [--pad] INPUT.json TREE.txt MAP.tsv

Every JSON value is a node: an object is labelled by the text {} and has a child per member, a
member node labelled by its key with the member's value as its only child; an array is labelled
[] with a child per element; any other value is a leaf labelled by its JSON text. Labels come
from the dictionary LABELS (labels.tsv unless given), which the run extends: give two runs the
same dictionary and their trees can be compared. MAP.tsv tells, for each node, where its label
stands in TREE.txt and its JSON pointer (RFC 6901; the whole document is the empty pointer).
The tree is written as it is, unless --pad asks for nodes of one child labelled "" above every
subtree lower by two or more than its tallest sibling, so that the tree is balanced; each of them
has the pointer of the node it stands above.
"""

import json

from tree_text import main


def pointer_step(key):
    return "/" + str(key).replace("~", "~0").replace("/", "~1")


def json_nodes(document):
    """The nodes of `document` in preorder, without recursion: (text, child count, pointer)."""
    waiting = [(False, None, document, "")]
    while waiting:
        is_member, key, value, pointer = waiting.pop()
        if is_member:
            yield "key " + json.dumps(key, ensure_ascii=False), 1, pointer
            waiting.append((False, None, value, pointer))
        elif isinstance(value, dict):
            yield "{}", len(value), pointer
            for key, member in reversed(list(value.items())):
                waiting.append((True, key, member, pointer + pointer_step(key)))
        elif isinstance(value, list):
            yield "[]", len(value), pointer
            for index in reversed(range(len(value))):
                waiting.append((False, None, value[index], pointer + pointer_step(index)))
        else:
            yield json.dumps(value, ensure_ascii=False), 0, pointer


def json_file_nodes(path):
    with open(path, encoding="utf-8") as source:
        return json_nodes(json.load(source))


if __name__ == "__main__":
    main("A JSON file as a tree text for stromy.", "the JSON file", json_file_nodes)
