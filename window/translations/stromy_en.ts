<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>TForm1</name>
    <message>
        <source>Záměna hodnot %1 a %2: poprvé v uzlu č. %3 (1. strom znak %4, 2. strom znak %5).</source>
        <translation>Labels %1 and %2 exchanged: first at node %3 (tree 1 character %4, tree 2 character %5).</translation>
    </message>
    <message>
        <source>%1. strom má navíc list %2: uzel č. %3, znak %4.</source>
        <translation>Tree %1 has an extra leaf %2: node %3, character %4.</translation>
    </message>
    <message>
        <source>1. strom není vyvážený: uzel č. %1 (znak %2) má podstromy výšek %3 a %4.</source>
        <translation>Tree 1 is not balanced: node %1 (character %2) has subtrees of heights %3 and %4.</translation>
    </message>
    <message>
        <source>%1. strom: lichý počet čísel (poslední číslo na znaku %2).</source>
        <translation>Tree %1: an odd count of numbers (the last number at character %2).</translation>
    </message>
    <message>
        <source>%1. strom: text končí uprostřed stromu, uzel č. %2 (znak %3) čeká na další potomky.</source>
        <translation>Tree %1: the text ends inside the tree; node %2 (character %3) waits for more children.</translation>
    </message>
    <message>
        <source>%1. strom: prázdný text.</source>
        <translation>Tree %1: empty text.</translation>
    </message>
    <message>
        <source>Stromy jsou shodné.</source>
        <translation>The trees are the same.</translation>
    </message>
    <message>
        <source>Stromy se liší víc než jednou změnou; další rozdíl v uzlu č. %1 (1. strom znak %2, 2. strom znak %3).</source>
        <translation>The trees differ by more than one change; another difference at node %1 (tree 1 character %2, tree 2 character %3).</translation>
    </message>
</context>
<context>
    <name>TreePicture</name>
    <message>
        <source>výška %1</source>
        <translation>height %1</translation>
    </message>
    <message>
        <source>⋯ %1 uzlů</source>
        <translation>⋯ %1 nodes</translation>
    </message>
    <message>
        <source>chybí %1</source>
        <translation>%1 missing</translation>
    </message>
    <message>
        <source>1. strom</source>
        <translation>Tree 1</translation>
    </message>
    <message>
        <source>2. strom</source>
        <translation>Tree 2</translation>
    </message>
</context>
</TS>
