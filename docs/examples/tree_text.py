"""What the two example scripts share: the dictionary of labels, the writing of a tree text and
the command line.

A tree is given as its nodes in preorder, each as (text, child count, element): the text is what
the node stands for (a key, a value, a name), and the element is what a person looks for in the
source (a JSON pointer, a path). Each distinct text gets a label, a positive integer, that stays
the same across runs which share a dictionary, so that two trees made from two versions of the
same data can be compared.
"""

import argparse
import json
import os


class Labels:
    """Labels for texts, kept in a dictionary file: one line per label, the label, a tab, and the
    text as a JSON string."""

    def __init__(self, path):
        self.path = path
        self.label_of = {}
        if os.path.exists(path):
            with open(path, encoding="utf-8") as lines:
                for line in lines:
                    label, text = line.rstrip("\n").split("\t", 1)
                    self.label_of[json.loads(text)] = int(label)

    def label(self, text):
        if text not in self.label_of:
            self.label_of[text] = len(self.label_of) + 1
        return self.label_of[text]

    def save(self):
        with open(self.path, "w", encoding="utf-8") as out:
            for text, label in sorted(self.label_of.items(), key=lambda item: item[1]):
                out.write(f"{label}\t{json.dumps(text, ensure_ascii=False)}\n")


def balanced(nodes):
    """`nodes` with padding: above a subtree lower by two or more than its tallest sibling, as
    many nodes of one child each as make it one lower, each labelled by the empty text (which no
    key, value or name is) and with the element of the subtree it pads. The comparison names a
    change only when the first tree is balanced, which these trees then are: a node of one child
    always is, and the padding leaves every other node's height as it was."""
    nodes = list(nodes)
    padding = [0] * len(nodes)
    # From the last node back, each node's children's heights lie on the stack, its first
    # child's on top.
    heights = []
    for index in range(len(nodes) - 1, -1, -1):
        children = [heights.pop() for _ in range(nodes[index][1])]
        tallest = max((height for height, _ in children), default=0)
        for height, child in children:
            padding[child] = max(0, tallest - 1 - height)
        heights.append((tallest + 1, index))
    for (text, count, element), pads in zip(nodes, padding):
        for _ in range(pads):
            yield "", 1, element
        yield text, count, element


def write_tree(nodes, labels, tree_path, map_path, pad=False):
    """Writes the tree text of `nodes`, balanced when `pad` is set, to `tree_path` and, to
    `map_path`, one line per node: its number in preorder, the character (from 1) where its label
    stands in the tree text, and its element as a JSON string, separated by tabs."""
    tokens = []
    length = 0
    with open(map_path, "w", encoding="utf-8") as out:
        for number, (text, children, element) in enumerate(
                balanced(nodes) if pad else nodes, start=1):
            pair = f"{labels.label(text)} {children}"
            start = length + (1 if tokens else 0)
            tokens.append(pair)
            length = start + len(pair)
            out.write(f"{number}\t{start + 1}\t{json.dumps(element, ensure_ascii=False)}\n")
    with open(tree_path, "w", encoding="ascii") as out:
        out.write(" ".join(tokens))
    labels.save()


def main(description, source_help, nodes_of):
    """The command line of a script whose tree comes from `nodes_of(source)`."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("-d", "--labels", default="labels.tsv", help="the label dictionary")
    parser.add_argument("--pad", action="store_true",
                        help='balance the tree with nodes of one child labelled by the empty '
                             'text "", since the line names a change only for a balanced first '
                             'tree; without it the tree is written as it is')
    parser.add_argument("source", help=source_help)
    parser.add_argument("tree", help="the tree text to write")
    parser.add_argument("map", help="the map from node to element to write")
    arguments = parser.parse_args()
    write_tree(nodes_of(arguments.source), Labels(arguments.labels), arguments.tree,
               arguments.map, arguments.pad)
