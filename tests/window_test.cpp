// The comparison window driven as a person would: keys typed into the fields and real clicks,
// on the offscreen platform. An error report is a modal box with its own event loop, so it is
// inspected and dismissed from a timer that fires inside that loop.

#include "forms/line_editor.h"
#include "support/tree_text.h"
#include "window/form1.h"

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// What an error report showed, read while it was open.
struct ReportSeen {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool hasIcon = false;
    QDialogButtonBox::StandardButtons standardButtons;
    qsizetype buttonCount = 0;
    bool hasDetails = false;
    bool fitsScreen = false;
    QString copied;
    QString copiedFromDetails; // all of the details view, when there is one
};

// Arms a timer that waits for the modal report, reads it, copies it with Ctrl+C and presses
// OK. `seen` is filled once the report has been dismissed.
void DismissNextReport(std::optional<ReportSeen>& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        ReportSeen report;
        report.title = box->windowTitle();
        const auto* text = box->findChild<QLabel*>("ErrorText");
        if (text != nullptr) {
            report.text = text->text();
            report.format = text->textFormat();
        }
        const auto* icon = box->findChild<QLabel*>("ErrorIcon");
        report.hasIcon = icon != nullptr && !icon->pixmap().isNull();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        report.standardButtons = buttons->standardButtons();
        report.buttonCount = buttons->buttons().size();
        report.hasDetails = box->findChild<QPushButton*>("ErrorDetailsButton") != nullptr;
        const QRect screen = box->screen()->availableGeometry();
        report.fitsScreen = screen.contains(box->frameGeometry());
        QApplication::clipboard()->clear();
        QTest::keySequence(box, QKeySequence::Copy);
        report.copied = QApplication::clipboard()->text();
        if (auto* details = box->findChild<QPushButton*>("ErrorDetailsButton")) {
            QTest::mouseClick(details, Qt::LeftButton);
            if (auto* view = box->findChild<QPlainTextEdit*>("ErrorDetails")) {
                view->selectAll();
                view->copy();
                report.copiedFromDetails = QApplication::clipboard()->text();
            }
        }
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        seen = report;
    });
    poll->start(10);
}

} // namespace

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
    void enterInAFieldComparesNothing();
    void tabWalksTheFieldsAndTheButton();
    void handTypedResultIsReplaced();
    void longTextIsKeptWholeAndCompared();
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
    QVERIFY(seen->fitsScreen);
    QVERIFY(seen->hasDetails);
    QVERIFY(seen->text.startsWith("'777"));
    QVERIFY(seen->text.endsWith("7' is not a valid integer value."));
    QVERIFY(seen->text.contains(QChar(0x2026)));
    const QString whole = "'" + token + "' is not a valid integer value.";
    QCOMPARE(seen->copied, whole);
    QCOMPARE(seen->copiedFromDetails, whole);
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
