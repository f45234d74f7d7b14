// The comparison window driven as a person would: keys typed into the fields and real clicks,
// on the offscreen platform. An error report is a modal box with its own event loop, so it is
// inspected and dismissed from a timer that fires inside that loop.

#include "editor/line_editor.h"
#include "support/report_probe.h"
#include "support/tree_text.h"
#include "tree/blocks.h"
#include "window/form1.h"

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickWritesTheResultLine_data();
    void clickWritesTheResultLine();
    void errorsShowTheReportAndKeepTheFields_data();
    void errorsShowTheReportAndKeepTheFields();
    void longMessageReportFitsTheScreen();
    void reportShowsControlCharactersAsPictures_data();
    void reportShowsControlCharactersAsPictures();
    void enterInAFieldComparesNothing();
    void tabWalksTheFieldsAndTheButton();
    void handTypedResultIsReplaced();
    void longTextIsKeptWholeAndCompared();
    void keptBlocksGoBackAfterAnAnswer();
    void captionsShowWholeWithoutOverlap();

private:
    LineEditor* Field(const char* name) const
    {
        return form_->Handle()->findChild<LineEditor*>(name);
    }
    QString Text(const char* name) const { return QString::fromStdString(Field(name)->text()); }
    QPushButton* Button() const { return form_->Handle()->findChild<QPushButton*>("Button1"); }

    std::unique_ptr<TForm1> form_;
};

void WindowTest::init()
{
    form_ = std::make_unique<TForm1>();
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_->Handle()));
}

void WindowTest::cleanup()
{
    form_.reset();
}

void WindowTest::clickWritesTheResultLine_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("line");
    QTest::newRow("both fields empty") << ""
                                       << ""
                                       << "-1";
    QTest::newRow("same single node") << "5 0"
                                      << "5 0"
                                      << "1";
    QTest::newRow("exchanged leaves") << "1 2 2 0 3 0"
                                      << "1 2 3 0 2 0"
                                      << "1 2 3";
    QTest::newRow("extra leaf") << "1 2 2 0 3 0"
                                << "1 3 2 0 3 0 4 0"
                                << "1 -4";
    QTest::newRow("first tree unbalanced") << "1 2 2 1 3 1 4 0 5 0"
                                           << "5 0"
                                           << "0";
    QTest::newRow("malformed second text") << "5 0"
                                           << "5 1"
                                           << "-1";
}

void WindowTest::clickWritesTheResultLine()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, line);
    QTest::keyClicks(Field("Edit1"), first);
    QTest::keyClicks(Field("Edit2"), second);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), line);
}

void WindowTest::errorsShowTheReportAndKeepTheFields_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad token") << "abc"
                               << "5 0"
                               << "'abc' is not a valid integer value.";
    QTest::newRow("markup stays text") << "<b>x</b> 0"
                                       << "5 0"
                                       << "'<b>x</b>' is not a valid integer value.";
    QTest::newRow("non-ASCII token") << "5 0"
                                     << "žluť 0"
                                     << "'žluť' is not a valid integer value.";
    QTest::newRow("negative child count") << "5 -1"
                                          << "5 0"
                                          << "Range check error.";
}

void WindowTest::errorsShowTheReportAndKeepTheFields()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    Field("Edit1")->insert(first);
    Field("Edit2")->insert(second);
    Field("Edit3")->insert("before");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(seen->title, QCoreApplication::applicationName());
    QCOMPARE(seen->text, message);
    QCOMPARE(seen->format, Qt::PlainText);
    QVERIFY(seen->hasIcon);
    QCOMPARE(seen->standardButtons, QDialogButtonBox::Ok);
    QCOMPARE(seen->buttonCount, 1);
    QCOMPARE(seen->copied, message);
    QCOMPARE(Text("Edit1"), first);
    QCOMPARE(Text("Edit2"), second);
    QCOMPARE(Text("Edit3"), QString("before"));
    // Still usable afterwards.
    Field("Edit1")->setText("5 0");
    Field("Edit2")->setText("6 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 5 6"));
}

void WindowTest::longMessageReportFitsTheScreen()
{
    const QString token(1'000'000, QChar('7'));
    Field("Edit1")->setText(token.toStdString());
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QVERIFY(seen->available.contains(seen->frame));
    QVERIFY(seen->hasDetails);
    QVERIFY(seen->text.startsWith("'777"));
    QVERIFY(seen->text.endsWith("7' is not a valid integer value."));
    QVERIFY(seen->text.contains(QChar(0x2026)));
    const QString whole = "'" + token + "' is not a valid integer value.";
    QCOMPARE(seen->copied, whole);
    QCOMPARE(seen->copiedFromDetails, whole);
}

void WindowTest::reportShowsControlCharactersAsPictures_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("lengthy"); // repeated until the details are needed
    QTest::newRow("tab") << "1\t2"
                         << "1\u24092" << false;
    QTest::newRow("line feed") << "1\n2"
                               << "1\u240a2" << false;
    QTest::newRow("carriage return and line feed") << "1\r\n"
                                                   << "1\u240d\u240a" << false;
    QTest::newRow("no-break space") << "1\u00a02"
                                    << "1\u237d2" << false;
    const QChar nul(0);
    QTest::newRow("NUL at the start of a token") << nul + QString("12") << "\u240012" << false;
    QTest::newRow("NUL in the middle of a token") << "1" + QString(nul) + "2"
                                                  << "1\u24002" << false;
    QTest::newRow("NUL at the end of a token") << "12" + QString(nul) << "12\u2400" << false;
    QTest::newRow("tabs in a long message, in the details") << "7\t"
                                                            << "7\u2409" << true;
}

// The token reaches the report through a field that keeps what a paste brought in.
void WindowTest::reportShowsControlCharactersAsPictures()
{
    QFETCH(QString, token);
    QFETCH(QString, shown);
    QFETCH(bool, lengthy);
    const QString first = lengthy ? token.repeated(100'000) + "7" : token;
    const QString pictured = lengthy ? shown.repeated(100'000) + "7" : shown;
    Field("Edit1")->insert(first);
    Field("Edit2")->insert("5 0");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    const QString message = "'" + first + "' is not a valid integer value.";
    QCOMPARE(seen->copied, message);
    if (lengthy) {
        QVERIFY(seen->hasDetails);
        QVERIFY(seen->text.startsWith("'" + shown));
        QCOMPARE(seen->detailsShown, "'" + pictured + "' is not a valid integer value.");
        QCOMPARE(seen->copiedFromDetails, message);
        QCOMPARE(seen->copiedFromLabel, message); // the label shows only part of it
    } else {
        QVERIFY(!seen->hasDetails);
        QCOMPARE(seen->text, "'" + pictured + "' is not a valid integer value.");
        QCOMPARE(seen->copiedFromLabel, message.mid(1, 3));
    }
}

void WindowTest::enterInAFieldComparesNothing()
{
    QTest::keyClicks(Field("Edit1"), "5 0");
    QTest::keyClick(Field("Edit1"), Qt::Key_Return);
    QTest::keyClicks(Field("Edit2"), "5 0");
    QTest::keyClick(Field("Edit2"), Qt::Key_Enter);
    QCOMPARE(Text("Edit3"), QString());
}

void WindowTest::tabWalksTheFieldsAndTheButton()
{
    QCOMPARE(QApplication::focusWidget(), Field("Edit1"));
    const QWidget* expected[] = {Field("Edit2"), Button(), Field("Edit3"), Field("Edit1")};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void WindowTest::handTypedResultIsReplaced()
{
    QTest::keyClicks(Field("Edit3"), "typed by hand");
    QTest::keyClicks(Field("Edit1"), "5 0");
    QTest::keyClicks(Field("Edit2"), "5 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1"));
}

void WindowTest::longTextIsKeptWholeAndCompared()
{
    const QString first = QString::fromStdString(ChainText(15'000));
    const QString second = QString::fromStdString(ChainText(15'000, true));
    QVERIFY(first.size() > 100'000);
    Field("Edit1")->insert(first);
    Field("Edit2")->insert(second);
    QCOMPARE(Text("Edit1").size(), first.size());
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 -15001"));
}

void WindowTest::keptBlocksGoBackAfterAnAnswer()
{
    // Large enough for the sequences and trees to take big blocks, which a request keeps.
    Field("Edit1")->setText(ChainText(300'000));
    Field("Edit2")->setText(ChainText(300'000, true));
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 -300001"));
    QVERIFY(CachedBlockBytes() > 0);
    // No further click: the window's own timer gives them back.
    QTRY_COMPARE_WITH_TIMEOUT(CachedBlockBytes(), std::size_t{0}, 10'000);
}

void WindowTest::captionsShowWholeWithoutOverlap()
{
    QWidget* window = form_->Handle();
    QCOMPARE(window->windowTitle(), QString("Porovnání stromů"));
    QCOMPARE(Button()->text(), QString("Porovnej"));
    QVERIFY(!Button()->isDefault());
    QVERIFY(!Button()->autoDefault());
    QList<QWidget*> controls;
    for (const char* name : {"Label1", "Label2", "Edit1", "Edit2", "Button1", "Edit3"}) {
        QWidget* control = window->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, name);
        controls.append(control);
    }
    QCOMPARE(Field("Edit1")->geometry(), QRect(56, 12, 121, 21));
    QCOMPARE(Field("Edit3")->geometry(), QRect(288, 26, 121, 21));
    QCOMPARE(Button()->geometry(), QRect(192, 24, 75, 25));
    for (const char* name : {"Label1", "Label2"}) {
        const auto* label = window->findChild<QLabel*>(name);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(
                !controls[i]->geometry().intersects(controls[j]->geometry()),
                qPrintable(controls[i]->objectName() + " overlaps " + controls[j]->objectName()));
        }
    }
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
