#include "editor/control_pictures.h"

namespace {

// The picture for `c`, or `c` itself when it is drawn as it is.
char16_t PictureOf(char16_t c)
{
    if (c < 0x20) {
        return static_cast<char16_t>(0x2400 + c); // SYMBOL FOR NULL ... SYMBOL FOR UNIT SEPARATOR
    }
    if (c == 0x7F) {
        return u'\u2421'; // SYMBOL FOR DELETE
    }
    if (c >= 0x80 && c < 0xA0) {
        return u'\u2426'; // C1 controls have no pictures of their own: SYMBOL FOR SUBSTITUTE
    }
    if (c == 0xA0 || c == 0x202F || c == 0x2007) {
        return u'\u237D'; // SHOULDERED OPEN BOX, the usual sign for a no-break space
    }
    if (c == 0x2028 || c == 0x2029) {
        return u'\u2424'; // SYMBOL FOR NEWLINE: line and paragraph separators break lines too
    }
    return c;
}

} // namespace

QString WithControlPictures(QString text)
{
    for (QChar& c : text) {
        c = QChar(PictureOf(c.unicode()));
    }
    return text;
}
