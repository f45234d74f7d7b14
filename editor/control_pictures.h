#pragma once

// Characters that a tree text refuses and that a paste can bring in (tab, line breaks, other
// control characters, no-break space) are drawn visibly, so that a refused line shows why.

#include <QString>

// `text` with each such character replaced by a visible one of the same UTF-16 length (the
// Unicode control pictures; U+237D for a no-break space), so positions carry over unchanged.
QString WithControlPictures(QString text);
