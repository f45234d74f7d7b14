#pragma once

// What assistive technologies (screen readers, magnifiers) see of a LineEditor.

class LineEditor;

// Makes `editor` known to Qt's accessibility as editable text, with the text and editable-text
// interfaces, which answer for ranges of the text without copying the whole of it. While an
// assistive technology listens, the editor's changes, cursor moves and selections are announced
// to it. Call once per editor, from its constructor. Costs nothing while none listens; while one
// does, each change or cursor move copies a few kilobytes around the cursor.
void EnableLineEditorAccessibility(LineEditor& editor);
