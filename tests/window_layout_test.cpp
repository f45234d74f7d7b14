// What the window's layout binds: every control's place, the outer frame on screens of several
// sizes and scale factors, the start-up through TApplication, the focus, the button's keys,
// and the error report's place and cut. Start-up needs an application object of its own, so
// the test runs itself as a child process (`--start-up`) that starts the program as main()
// does, prints what its window shows and closes it.

#include "forms/application.h"
#include "forms/error_report.h"
#include "support/report_probe.h"
#include "window/form1.h"

#include <memory>
#include <optional>
#include <string_view>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

namespace {

constexpr std::string_view kStartUpOption = "--start-up";

QString RectText(const QRect& rect)
{
    return QString("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect ParseRect(const QString& text)
{
    const QStringList parts = text.split(' ');
    if (parts.size() != 4) {
        return {};
    }
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

// The child: the program's start-up, then a report of the main form once it is up, as lines of
// a key and a value, and the form closed, which must end Run().
int RunStartUp(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.CreateForm<TForm1>();
    QTextStream out(stdout);
    QTimer probe;
    int ticks = 0;
    int upSince = -1;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        ++ticks;
        QWidget* form = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "Form1") {
                form = window;
            }
        }
        const bool up = form != nullptr && form->isVisible() && form->isActiveWindow();
        if (up && upSince < 0) {
            upSince = ticks;
        }
        // A window manager frames and places the window a little after it is shown.
        if (up && ticks - upSince < 20) {
            return;
        }
        if (!up && ticks < 500) {
            return;
        }
        probe.stop();
        out << "visible " << (up ? 1 : 0) << '\n';
        if (!up) {
            out.flush();
            QCoreApplication::exit(2);
            return;
        }
        const QWidget* focus = QApplication::focusWidget();
        out << "focus " << (focus != nullptr ? focus->objectName() : QString()) << '\n'
            << "frame " << RectText(form->frameGeometry()) << '\n'
            << "client " << RectText(form->geometry()) << '\n'
            << "available " << RectText(form->screen()->availableGeometry()) << '\n';
        out.flush();
        form->close();
    });
    probe.start(10);
    const int code = application.Run();
    out << "closed " << code << '\n';
    return code;
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void labelsShowTheirCaptionsAsPlainText_data();
    void labelsShowTheirCaptionsAsPlainText();
    void startUpShowsTheWindowOnTheScreen_data();
    void startUpShowsTheWindowOnTheScreen();
    void showPutsTheFocusOnTheFirstField();
    void keysOnTheButtonPressIt_data();
    void keysOnTheButtonPressIt();
    void enterInAFieldPressesNothing_data();
    void enterInAFieldPressesNothing();
    void reportStaysOnScreenNearTheEdges_data();
    void reportStaysOnScreenNearTheEdges();
    void reportCutKeepsSurrogatePairsWhole();

private:
    void ShowForm()
    {
        form_ = std::make_unique<TForm1>();
        form_->Show();
        QVERIFY(QTest::qWaitForWindowActive(form_->Handle()));
    }
    QWidget* Control(const QString& name) const
    {
        return form_->Handle()->findChild<QWidget*>(name);
    }
    QPushButton* Button() const { return form_->Handle()->findChild<QPushButton*>("Button1"); }

    std::unique_ptr<TForm1> form_;
};

void WindowLayoutTest::cleanup()
{
    form_.reset();
}

void WindowLayoutTest::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("designed");
    QTest::newRow("Label1") << "Label1" << QRect(8, 16, 40, 13);
    QTest::newRow("Label2") << "Label2" << QRect(8, 40, 40, 13);
    QTest::newRow("Edit1") << "Edit1" << QRect(56, 12, 121, 21);
    QTest::newRow("Edit2") << "Edit2" << QRect(56, 36, 121, 21);
    QTest::newRow("Button1") << "Button1" << QRect(192, 24, 75, 25);
    QTest::newRow("Edit3") << "Edit3" << QRect(288, 26, 121, 21);
}

void WindowLayoutTest::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, designed);
    ShowForm();
    const QWidget* control = Control(name);
    QVERIFY(control != nullptr);
    QRect expected = designed;
    // A label widens to its caption where the font needs more than its designed width.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        expected.setWidth(
            qMax(designed.width(), label->fontMetrics().horizontalAdvance(label->text())));
    }
    QCOMPARE(control->geometry(), expected);
}

void WindowLayoutTest::labelsShowTheirCaptionsAsPlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Label1") << "Label1";
    QTest::newRow("Label2") << "Label2";
}

void WindowLayoutTest::labelsShowTheirCaptionsAsPlainText()
{
    QFETCH(QString, name);
    ShowForm();
    const auto* label = qobject_cast<const QLabel*>(Control(name));
    QVERIFY(label != nullptr);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void WindowLayoutTest::startUpShowsTheWindowOnTheScreen_data()
{
    // Screens in device pixels, the first one the primary; the frame in the scaled pixels the
    // window sees. The designed frame is 427 x 106 at 425, 124.
    using Screens = QList<QRect>;
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("large screen, scale 1: designed place")
        << Screens{{0, 0, 1920, 1080}} << "1" << QRect(425, 124, 427, 106);
    QTest::newRow("large screen, scale 1.5: designed place")
        << Screens{{0, 0, 1920, 1080}} << "1.5" << QRect(425, 124, 427, 106);
    QTest::newRow("large screen, scale 2: designed place")
        << Screens{{0, 0, 1920, 1080}} << "2" << QRect(425, 124, 427, 106);
    QTest::newRow("1600x1000, scale 2: moved left onto the right edge")
        << Screens{{0, 0, 1600, 1000}} << "2" << QRect(373, 124, 427, 106);
    QTest::newRow("small screen, scale 1: moved left onto the right edge")
        << Screens{{0, 0, 800, 600}} << "1" << QRect(373, 124, 427, 106);
    QTest::newRow("small screen, scale 1.5: moved left onto the right edge")
        << Screens{{0, 0, 800, 600}} << "1.5" << QRect(106, 124, 427, 106);
    QTest::newRow("small screen, scale 2: wider than the screen, at its left edge")
        << Screens{{0, 0, 800, 600}} << "2" << QRect(0, 124, 427, 106);
    QTest::newRow("low screen, scale 2: moved up onto the bottom edge")
        << Screens{{0, 0, 1024, 400}} << "2" << QRect(85, 94, 427, 106);
    QTest::newRow("designed place on the second screen, right of the first: stays there")
        << Screens{{0, 0, 400, 300}, {400, 0, 1920, 1080}} << "1" << QRect(425, 124, 427, 106);
    QTest::newRow("designed place on the second screen, below the first: stays there")
        << Screens{{0, 0, 1280, 100}, {0, 100, 1280, 1024}} << "1" << QRect(425, 124, 427, 106);
    QTest::newRow("second screen too narrow: moved left onto its right edge")
        << Screens{{0, 0, 400, 300}, {400, 0, 440, 600}} << "1" << QRect(413, 124, 427, 106);
}

void WindowLayoutTest::startUpShowsTheWindowOnTheScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QString, scale);
    QFETCH(QRect, frame);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QJsonArray screenConfigs;
    for (const QRect& screen : screens) {
        screenConfigs.append(QJsonObject{{"name", QString("screen %1").arg(screenConfigs.size())},
                                         {"x", screen.x()},
                                         {"y", screen.y()},
                                         {"width", screen.width()},
                                         {"height", screen.height()},
                                         {"logicalDpi", 96},
                                         {"logicalBaseDpi", 96},
                                         {"dpr", 1.0}});
    }
    QFile config(folder.filePath("screen.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject{{"screens", screenConfigs}}).toJson());
    config.close();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert("QT_SCALE_FACTOR", scale);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString(kStartUpOption.data())});
    QVERIFY(child.waitForFinished(60'000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QMap<QString, QString> seen;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        seen.insert(line.section(' ', 0, 0), line.section(' ', 1));
    }
    QCOMPARE(seen.value("visible"), QString("1"));
    QCOMPARE(seen.value("focus"), QString("Edit1"));
    QCOMPARE(ParseRect(seen.value("frame")), frame);
    const QRect available = ParseRect(seen.value("available"));
    QVERIFY(available.contains(frame.topLeft()));
    if (frame.width() <= available.width() && frame.height() <= available.height()) {
        QVERIFY(available.contains(frame));
    }
    // Closing the main form ends the message loop.
    QCOMPARE(seen.value("closed"), QString("0"));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void WindowLayoutTest::showPutsTheFocusOnTheFirstField()
{
    // Activation would focus the first field anyway, so look before the window system has
    // answered the show.
    form_ = std::make_unique<TForm1>();
    form_->Show();
    QCOMPARE(form_->Handle()->focusWidget(), Control("Edit1"));
}

void WindowLayoutTest::keysOnTheButtonPressIt_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
}

void WindowLayoutTest::keysOnTheButtonPressIt()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ShowForm();
    form_->Edit1.SetText("5 0");
    form_->Edit2.SetText("6 0");
    Button()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), Button());
    QTest::keyClick(Button(), key, modifiers);
    QTRY_COMPARE(form_->Edit3.Text(), std::string("1 5 6"));
    QVERIFY(!Button()->isDefault());
}

void WindowLayoutTest::enterInAFieldPressesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const char* field : {"Edit1", "Edit2", "Edit3"}) {
        QTest::addRow("Return in %s", field) << field << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::addRow("keypad Enter in %s", field)
            << field << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

void WindowLayoutTest::enterInAFieldPressesNothing()
{
    QFETCH(QString, field);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ShowForm();
    form_->Edit1.SetText("5 0");
    form_->Edit2.SetText("6 0");
    QWidget* target = Control(field);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, key, modifiers);
    // A pressed button clicks after a short delay; wait past it.
    QTest::qWait(300);
    QCOMPARE(form_->Edit3.Text(), std::string());
    QVERIFY(!Button()->isDefault());
    QVERIFY(!Button()->autoDefault());
}

void WindowLayoutTest::reportStaysOnScreenNearTheEdges_data()
{
    QTest::addColumn<bool>("atRight");
    QTest::newRow("window at the bottom edge") << false;
    QTest::newRow("window in the bottom right corner") << true;
}

void WindowLayoutTest::reportStaysOnScreenNearTheEdges()
{
    QFETCH(bool, atRight);
    ShowForm();
    QWidget* window = form_->Handle();
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int left = atRight ? available.right() + 1 - frame.width() : available.left() + 40;
    window->move(left, available.bottom() + 1 - frame.height());
    QTRY_COMPARE(window->frameGeometry().bottom(), available.bottom());
    // Centred over the window, a report taller than the window would reach past the bottom
    // edge. The report has one line (line breaks are shown as pictures), so a large
    // application font makes it tall; the window keeps its own font.
    const QFont applicationFont = QApplication::font();
    QFont large = applicationFont;
    large.setPixelSize(120);
    QApplication::setFont(large);
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    ShowErrorReport("Range check error");
    QApplication::setFont(applicationFont);
    QVERIFY(seen.has_value());
    QVERIFY(seen->frame.height() > frame.height());
    QVERIFY2(seen->available.contains(seen->frame),
             qPrintable(RectText(seen->frame) + " outside " + RectText(seen->available)));
}

void WindowLayoutTest::reportCutKeepsSurrogatePairsWhole()
{
    // A long message is cut to its first and last 2,000 characters before it is elided.
    // Zero-width spaces take no room, so the cut text is shown as it is; a pair of surrogates
    // (U+1F333) straddles each cut and must go whole.
    const QString space(QChar(0x200B));
    const QString tree = QString::fromUcs4(U"\U0001F333");
    const QString head = space.repeated(1999);
    const QString tail = space.repeated(1998);
    const QString message = head + tree + QString(3000, QChar('x')) + tree + tail;
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    ShowErrorReport(message.toStdString());
    QVERIFY(seen.has_value());
    QCOMPARE(seen->text, head + QChar(0x2026) + tail + '.');
}

int main(int argc, char** argv)
{
    if (argc >= 2 && argv[1] == kStartUpOption) {
        return RunStartUp(argc, argv);
    }
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    WindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_layout_test.moc"
