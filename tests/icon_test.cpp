// The program's icon where no icon theme has it, as when it runs from its build folder: the
// test runs with the XDG data folders pointed at nothing, so only the embedded images remain.

#include "forms/application.h"
#include "window/form1.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QtTest>

namespace {

QList<QSize> RenderedSizes()
{
    QList<QSize> sizes;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        sizes.append(QSize(side, side));
    }
    return sizes;
}

QList<QSize> Sorted(QList<QSize> sizes)
{
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

} // namespace

class IconTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setWindowIcon(QIcon()); }

    void windowShowsEmbeddedIconAtEverySize()
    {
        QVERIFY(QIcon::fromTheme("stromy").isNull());
        TApplication::SetIcon("stromy");
        TForm1 form;
        QCOMPARE(Sorted(form.Handle()->windowIcon().availableSizes()), RenderedSizes());
    }

    void unknownNameKeepsIcon()
    {
        TApplication::SetIcon("stromy");
        TApplication::SetIcon("no-such-icon");
        QCOMPARE(Sorted(QApplication::windowIcon().availableSizes()), RenderedSizes());
    }
};

QTEST_MAIN(IconTest)
#include "icon_test.moc"
