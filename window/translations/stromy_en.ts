<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>TForm1</name>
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
        <source>v uzlu č. %1</source>
        <translation>at node %1</translation>
    </message>
    <message>
        <source>v uzlu č. %1 1. stromu a č. %2 2. stromu</source>
        <translation>at node %1 of tree 1 and node %2 of tree 2</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>child %1</translation>
    </message>
    <message>
        <source>%1. až %2.</source>
        <translation>children %1 to %2</translation>
    </message>
    <message>
        <source>v uzlu č. %1 má 1. strom %2 a 2. strom %3 (1. strom znak %4, 2. strom znak %5)</source>
        <translation>at node %1 tree 1 has %2 and tree 2 %3 (tree 1 character %4, tree 2 character %5)</translation>
    </message>
    <message>
        <source>uzel č. %1 má jiné potomky, v 1. stromu %2 (od uzlu č. %3, znak %4), ve 2. stromu %5 (od uzlu č. %6, znak %7)</source>
        <translation>node %1 has other children, in tree 1 %2 (from node %3, character %4), in tree 2 %5 (from node %6, character %7)</translation>
    </message>
    <message>
        <source>%1. strom má navíc %2. potomka uzlu č. %3 (uzel č. %4, znak %5)</source>
        <translation>tree %1 has an extra child of node %3, its child %2 (node %4, character %5)</translation>
    </message>
    <message>
        <source>%1. strom má navíc %2. až %3. potomka uzlu č. %4 (od uzlu č. %5, znak %6)</source>
        <translation>tree %1 has extra children of node %4, its children %2 to %3 (from node %5, character %6)</translation>
    </message>
    <message>
        <source>předtím zaznamenaná záměna %1, 1. strom tam má %2 a 2. strom %3 (1. strom znak %4, 2. strom znak %5)</source>
        <translation>the exchange recorded before %1, where tree 1 has %2 and tree 2 %3 (tree 1 character %4, tree 2 character %5)</translation>
    </message>
    <message>
        <source>předtím zaznamenaný list navíc: %1. strom, list %2, uzel č. %3, znak %4</source>
        <translation>the extra leaf recorded before: tree %1, leaf %2, node %3, character %4</translation>
    </message>
    <message>
        <source>pravidlo porovnalo potomky uzlu č. %1 jen podle hodnot (1. strom znak %2, 2. strom znak %3)</source>
        <translation>the rule compared the children of node %1 by their labels alone (tree 1 character %2, tree 2 character %3)</translation>
    </message>
    <message>
        <source>pravidlo se zastavilo %1 (1. strom znak %2, 2. strom znak %3)</source>
        <translation>the rule stopped %1 (tree 1 character %2, tree 2 character %3)</translation>
    </message>
    <message>
        <source>Záměna hodnot %1 a %2: poprvé v uzlu č. %3, 1. strom tam má %4 a 2. strom %5 (1. strom znak %6, 2. strom znak %7).</source>
        <translation>Labels %1 and %2 exchanged: first at node %3, where tree 1 has %4 and tree 2 %5 (tree 1 character %6, tree 2 character %7).</translation>
    </message>
    <message>
        <source>Stromy se liší víc než jednou změnou: %1.</source>
        <translation>The trees differ by more than one change: %1.</translation>
    </message>
    <message>
        <source>Stromy nejsou shodné, pravidlo ale žádnou změnu nepojmenovalo: %1.</source>
        <translation>The trees are not the same, yet the rule named no change: %1.</translation>
    </message>
    <message>
        <source>Porovnání skončilo chybou.</source>
        <translation>The comparison ended in an error.</translation>
    </message>
    <message>
        <source>Porovnání skončilo chybou: %1. strom, znak %2.</source>
        <translation>The comparison ended in an error: tree %1, character %2.</translation>
    </message>
    <message>
        <source>Výsledek je z předchozího porovnání.</source>
        <translation>The result is from the comparison before.</translation>
    </message>
    <message>
        <source>cs_CZ</source>
        <extracomment>The locale whose digit grouping the sentences use, named as QLocale names it.</extracomment>
        <translation>en_GB</translation>
    </message>
    <message>
        <source>⋯ %1 uzly ⋯</source>
        <translation>⋯ %1 nodes ⋯</translation>
    </message>
    <message>
        <source>⋯ %1 uzlů ⋯</source>
        <translation>⋯ %1 nodes ⋯</translation>
    </message>
    <message>
        <source>Cesta od kořene: %1.</source>
        <translation>Path from the root: %1.</translation>
    </message>
    <message>
        <source>F8 a Shift+F8 přesunou kurzor v poli na další a předchozí označené místo.</source>
        <translation>F8 and Shift+F8 move the cursor in a field to the next and previous marked place.</translation>
    </message>
    <message>
        <source>%1 uzel</source>
        <translation>%1 node</translation>
    </message>
    <message>
        <source>%1 uzly</source>
        <translation>%1 nodes</translation>
    </message>
    <message>
        <source>%1 uzlů</source>
        <translation>%1 nodes</translation>
    </message>
    <message>
        <source>jiná hodnota: v 1. stromu %1, ve 2. stromu %2</source>
        <translation>another label: %1 in tree 1, %2 in tree 2</translation>
    </message>
    <message>
        <source>podstrom %1 jen v 1. stromu (%2)</source>
        <translation>subtree %1 in tree 1 only (%2)</translation>
    </message>
    <message>
        <source>podstrom %1 jen ve 2. stromu (%2)</source>
        <translation>subtree %1 in tree 2 only (%2)</translation>
    </message>
    <message>
        <source>přesunutý podstrom %1 (%2)</source>
        <translation>subtree %1 moved (%2)</translation>
    </message>
    <message>
        <source>nezarovnaný úsek potomků</source>
        <translation>a run of children not aligned</translation>
    </message>
    <message>
        <source>%1× %2</source>
        <translation>%1× %2</translation>
    </message>
    <message>
        <source>uzel č. %1 (znak %2)</source>
        <translation>node %1 (character %2)</translation>
    </message>
    <message>
        <source>uzel č. %1 (znak %2), potomek uzlu č. %3</source>
        <translation>node %1 (character %2), a child of node %3</translation>
    </message>
    <message>
        <source>jako 1. potomek uzlu č. %1 (znak %2)</source>
        <translation>as the first child of node %1 (character %2)</translation>
    </message>
    <message>
        <source>za %1. potomkem uzlu č. %2 (znak %3)</source>
        <translation>after child %1 of node %2 (character %3)</translation>
    </message>
    <message>
        <source>žádný potomek uzlu č. %1 (znak %2)</source>
        <translation>no child of node %1 (character %2)</translation>
    </message>
    <message>
        <source>%1 potomek uzlu č. %2 (%3, od znaku %4)</source>
        <translation>%1 of node %2 (%3, from character %4)</translation>
    </message>
    <message>
        <source>jiná hodnota %1: 1. strom tam má %2 a 2. strom %3 (1. strom znak %4, 2. strom znak %5)</source>
        <translation>another label %1: tree 1 has %2 there and tree 2 has %3 (tree 1 character %4, tree 2 character %5)</translation>
    </message>
    <message>
        <source>1. strom má navíc podstrom %1 (%2): %3; ve 2. stromu by stál %4</source>
        <translation>tree 1 has an extra subtree %1 (%2): %3; in tree 2 it would stand %4</translation>
    </message>
    <message>
        <source>2. strom má navíc podstrom %1 (%2): %3; v 1. stromu by stál %4</source>
        <translation>tree 2 has an extra subtree %1 (%2): %3; in tree 1 it would stand %4</translation>
    </message>
    <message>
        <source>přesunutý podstrom %1 (%2): v 1. stromu %3, ve 2. stromu %4</source>
        <translation>subtree %1 moved (%2): in tree 1 %3, in tree 2 %4</translation>
    </message>
    <message>
        <source>úsek potomků, příliš dlouhý na zarovnání, nebyl zarovnán: v 1. stromu %1, ve 2. stromu %2</source>
        <translation>a run of children too long to align was not aligned: in tree 1 %1, in tree 2 %2</translation>
    </message>
    <message>
        <source>Stromy se liší na 1 místě: %1.</source>
        <translation>The trees differ in 1 place: %1.</translation>
    </message>
    <message>
        <source>Stromy se liší na %1 místech: %2.</source>
        <translation>The trees differ in %1 places: %2.</translation>
    </message>
    <message>
        <source>Označeno je prvních %1, %2 už ne.</source>
        <translation>The first %1 are marked, %2.</translation>
    </message>
    <message>
        <source>další %1 místo</source>
        <translation>%1 more place is not</translation>
    </message>
    <message>
        <source>další %1 místa</source>
        <translation>%1 more places are not</translation>
    </message>
    <message>
        <source>dalších %1 míst</source>
        <translation>%1 more places are not</translation>
    </message>
    <message>
        <source>Rozdíl %1 z %2: %3.</source>
        <translation>Difference %1 of %2: %3.</translation>
    </message>
    <message>
        <source>F8 a Shift+F8 v poli výsledku přejdou na další a předchozí rozdíl.</source>
        <translation>F8 and Shift+F8 in the result field go to the next and the previous difference.</translation>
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
    <message>
        <source>cs_CZ</source>
        <extracomment>The locale whose digit grouping the picture uses, named as QLocale names it.</extracomment>
        <translation>en_GB</translation>
    </message>
    <message>
        <source>⋯ %1 uzly</source>
        <translation>⋯ %1 nodes</translation>
    </message>
</context>
</TS>
