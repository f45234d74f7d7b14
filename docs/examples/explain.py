#!/usr/bin/env python3
"""Tells what nodes of a tree text that json_tree.py or folder_tree.py wrote stand for.

    explain.py [-d LABELS] TREE.txt MAP.tsv NODE [NODE ...]

TREE.txt and MAP.tsv are what the converter wrote for one tree, LABELS its dictionary
(labels.tsv unless given). A NODE is a node number as the window's sentences give it, counted
in preorder from 1, or P:K for child K of node P, or P:K-L for its children K to L, children
counted from 1 as the sentences count them; digits may be grouped as the sentences group them
("3 074", "3,074"). For each node one line tells its number, which
child of which node it is, and its element: for a JSON tree its pointer and what stands there
(an object, an array, a member's key and value, a value), for a folder its path. A node inside
an element of a JSON array gets a second line naming that element by its index and by its
first scalar members (such as "alpha_2": "CZ", "alpha_3": "CZE"), which is what tells records
apart. The sentences count children from 1 where a JSON pointer counts an array's elements
from 0: child 58 of an array is its element 57.
"""

import argparse
import json
import signal
import sys
from array import array

from tree_text import Labels

OBJECT, ARRAY, PADDING, FOLDER_ROOT = "{}", "[]", "", "./"
# An array element's scalar members that name it.
NAMING_MEMBERS = 2


class Tree:
    """The first tree of a tree text, in preorder from node 1: each node's label, child count,
    parent (0 for the root), which child of it the node is (from 1), and its subtree's size."""

    def __init__(self, path):
        with open(path, encoding="ascii") as source:
            numbers = [int(number) for number in source.read().split()]
        self.label, self.count = array("q", [0]), array("q", [0])
        self.parent, self.child, self.size = array("q", [0]), array("q", [0]), array("q", [0])
        # The nodes whose children are still to come, each with how many are left.
        open_nodes = []
        for node in range(1, len(numbers) // 2 + 1):
            label, count = numbers[2 * node - 2], numbers[2 * node - 1]
            if count < 0:
                sys.exit(f"{path}: node {node} has {count} children")
            parent, child = 0, 0
            if open_nodes:
                parent, left = open_nodes[-1]
                child = self.count[parent] - left + 1
                open_nodes[-1][1] -= 1
            for values, value in ((self.label, label), (self.count, count),
                                  (self.parent, parent), (self.child, child), (self.size, 1)):
                values.append(value)
            if count > 0:
                open_nodes.append([node, count])
            while open_nodes and open_nodes[-1][1] == 0:
                finished = open_nodes.pop()[0]
                self.size[finished] = node - finished + 1
            if not open_nodes:
                return
        sys.exit(f"{path}: the numbers end before the tree does")

    def nodes(self):
        return len(self.label) - 1

    def children(self, node):
        child = node + 1
        for _ in range(self.count[node]):
            yield child
            child += self.size[child]


def read_map(path, wanted):
    """The elements of the `wanted` nodes, as the map at `path` gives them."""
    elements = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            number, _, element = line.rstrip("\n").split("\t", 2)
            if int(number) in wanted:
                elements[int(number)] = json.loads(element)
    return elements


def nodes_asked(tree, asked):
    """The node numbers that the arguments `asked` name, in their order."""
    nodes = []
    for argument in asked:
        # Numbers as the sentences write them, their digits grouped by spaces or commas.
        argument = "".join(character for character in argument
                           if not (character.isspace() or character == ","))
        try:
            if ":" not in argument:
                node, first, last = int(argument), None, None
            else:
                node, children = argument.split(":")
                first, _, last = children.partition("-")
                node, first = int(node), int(first)
                last = int(last) if last else first
        except ValueError:
            sys.exit(f"{argument}: not a node number N, nor P:K or P:K-L for children of P")
        if not 1 <= node <= tree.nodes():
            sys.exit(f"{argument}: the tree has nodes 1 to {tree.nodes()}")
        if first is None:
            nodes.append(node)
            continue
        if not 1 <= first <= last <= tree.count[node]:
            sys.exit(f"{argument}: node {node} has children 1 to {tree.count[node]}")
        nodes.extend(child for child in tree.children(node) if first <= tree.child[child] <= last)
    return nodes


class Explainer:
    """The lines that tell what nodes of `tree` stand for, with the texts of its labels and, from
    its map, the elements of those nodes and of the nodes their lines name besides."""

    def __init__(self, tree, text_of, map_path, nodes):
        self.tree, self.text_of = tree, text_of
        self.is_folder = self.text(1) == FOLDER_ROOT
        wanted = set()
        for node in nodes:
            wanted.update(self.neighbours(node))
        self.element = read_map(map_path, wanted)
        self.named_an_element = False

    def text(self, node):
        label = self.tree.label[node]
        if label not in self.text_of:
            sys.exit(f"label {label} of node {node} is not in the dictionary")
        return self.text_of[label]

    def below_padding(self, node):
        while self.text(node) == PADDING:
            node += 1
        return node

    def above_padding(self, node):
        """The node itself, or the topmost of the padding above it: the child of its parent."""
        while self.tree.parent[node] and self.text(self.tree.parent[node]) == PADDING:
            node = self.tree.parent[node]
        return node

    def array_element(self, node):
        """The element of the nearest JSON array that holds `node` (or is it), as the child of the
        array; None outside arrays."""
        while self.tree.parent[node]:
            node = self.above_padding(node)
            if self.text(self.tree.parent[node]) == ARRAY:
                return node
            node = self.tree.parent[node]
        return None

    def neighbours(self, node):
        """The nodes whose elements the lines of `node` name."""
        node = self.below_padding(node)
        found = {node}
        if self.is_folder:
            return found
        element = self.array_element(node)
        if element is not None:
            element = self.below_padding(element)
            found.update((element, self.tree.parent[self.above_padding(element)]))
        return found

    def scalar(self, node):
        """The JSON text of the value at `node` when it is a scalar, else None."""
        node = self.below_padding(node)
        text = self.text(node)
        return text if self.tree.count[node] == 0 and text not in (OBJECT, ARRAY) else None

    def value(self, node):
        node = self.below_padding(node)
        text, count = self.text(node), self.tree.count[node]
        if text == OBJECT:
            return f"an object of {count} member{'' if count == 1 else 's'}"
        if text == ARRAY:
            return f"an array of {count} element{'' if count == 1 else 's'}"
        return f"the value {text}"

    def what(self, node):
        text = self.text(node)
        if self.is_folder:
            if text.endswith("/"):
                return f"the folder {self.element[node]}"
            return f"the file {self.element[node]}"
        pointer = self.element[node] or "(the whole document)"
        if text.startswith("key "):
            member = next(self.tree.children(node))
            value = self.scalar(member) or self.value(member)
            return f"{pointer}, the member {text[4:]}: {value}"
        parent = self.tree.parent[self.above_padding(node)]
        if self.scalar(node) is not None and parent and self.text(parent).startswith("key "):
            return f"{pointer}, the value {text} of the key {self.text(parent)[4:]}"
        return f"{pointer}, {self.value(node)}"

    def naming(self, element):
        """What tells the array's element at node `element` apart: its first scalar members, or
        its value when it is a scalar."""
        element = self.below_padding(element)
        scalar = self.scalar(element)
        if scalar is not None:
            return scalar
        if self.text(element) != OBJECT:
            return None
        members = []
        for member in self.tree.children(element):
            member = self.below_padding(member)
            value = self.scalar(next(self.tree.children(member)))
            if value is not None:
                members.append(f"{self.text(member)[4:]}: {value}")
            if len(members) == NAMING_MEMBERS:
                break
        return ", ".join(members) or None

    def place(self, node):
        """Which child of which node `node` is, as the sentences count."""
        if self.tree.parent[node] == 0:
            return "the root"
        return f"child {self.tree.child[node]} of node {self.tree.parent[node]}"

    def lines(self, node):
        shown = self.below_padding(node)
        head = f"node {node} ({self.place(node)}): "
        if shown != node:
            head += f"padding, labelled \"\", above node {shown}: "
        yield head + self.what(shown)
        element = None if self.is_folder else self.array_element(shown)
        if element is None:
            return
        self.named_an_element = True
        array_node = self.tree.parent[element]
        pointer = self.element[self.below_padding(element)]
        index = pointer[pointer.rindex("/") + 1:]
        itself = element == self.above_padding(shown)
        line = (f"  {'is' if itself else 'in'} element {index} of "
                f"{self.element[array_node] or '(the whole document)'} ({self.place(element)})")
        naming = None if itself and self.scalar(shown) is not None else self.naming(element)
        yield line + (f": {naming}" if naming else "")


def main():
    if hasattr(signal, "SIGPIPE"):
        # Read through `head`, the lines end where the reader stops, without a traceback.
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(
        description="What nodes of a tree text that json_tree.py or folder_tree.py wrote stand "
                    "for.",
        epilog="The window's sentences count children from 1 where a JSON pointer counts an "
               "array's elements from 0: child 58 of an array is its element 57.")
    parser.add_argument("-d", "--labels", default="labels.tsv", help="the label dictionary")
    parser.add_argument("tree", help="the tree text the converter wrote")
    parser.add_argument("map", help="the map it wrote beside it")
    parser.add_argument("node", nargs="+",
                        help="a node number N, or P:K for child K of node P, or P:K-L for its "
                             "children K to L, all counted as the sentences count them")
    arguments = parser.parse_args()
    tree = Tree(arguments.tree)
    text_of = {label: text for text, label in Labels(arguments.labels).label_of.items()}
    nodes = nodes_asked(tree, arguments.node)
    explainer = Explainer(tree, text_of, arguments.map, nodes)
    for node in nodes:
        for line in explainer.lines(node):
            print(line)
    if explainer.named_an_element:
        print("(The sentences count children from 1, a JSON pointer an array's elements from 0.)")


if __name__ == "__main__":
    main()
