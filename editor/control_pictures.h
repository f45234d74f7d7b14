#pragma once

// Characters that a paste can bring in and that look like spaces or nothing at all (tab, line
// breaks, other control characters, no-break space) are drawn visibly, so that a line that
// holds one shows it.

#include <QString>

// `text` with each such character replaced by a visible one of the same UTF-16 length (the
// Unicode control pictures; U+237D for a no-break space), so positions carry over unchanged.
QString WithControlPictures(QString text);
