#!/usr/bin/env python3
"""Turns a folder into a tree text for stromy.

    folder_tree.py [-d LABELS] [--pad] FOLDER TREE.txt MAP.tsv

The folder is the root; every entry in it is a child, in the order of their names, and a folder
among them (not a link to one) has its own entries as children. A folder is labelled by its name
with a slash after it, anything else by its name; the root by "./". Labels come from the
dictionary LABELS (labels.tsv unless given), which the run extends: give two runs the same
dictionary and their trees can be compared. MAP.tsv tells, for each node, where its label stands
in TREE.txt and its path relative to FOLDER ("." for FOLDER itself). The tree is written as it
is, unless --pad asks for nodes of one child labelled "" above every subtree lower by two or more
than its tallest sibling, so that the tree is balanced; each of them has the path of the entry it
stands above.
"""

import os

from tree_text import main


def entries(path):
    with os.scandir(path) as found:
        return sorted(found, key=lambda entry: os.fsencode(entry.name))


def folder_nodes(root):
    """The nodes under `root` in preorder, without recursion: (text, child count, path)."""
    yield "./", len(entries(root)), "."
    waiting = list(reversed([(entry, entry.name) for entry in entries(root)]))
    while waiting:
        entry, path = waiting.pop()
        if entry.is_dir(follow_symlinks=False):
            inside = entries(entry.path)
            yield entry.name + "/", len(inside), path
            for child in reversed(inside):
                waiting.append((child, path + "/" + child.name))
        else:
            yield entry.name, 0, path


if __name__ == "__main__":
    main("A folder as a tree text for stromy.", "the folder", folder_nodes)
