// The program as it is started: the built stromy with its own main(), on the offscreen
// platform. A probe that Qt loads into it as a generic plugin (support/startup_probe.cpp) reads
// the first window through its accessible tree, writes what it saw to a file and closes the
// window; the test reads that file and how the program ended. Before it closes the window, the
// probe types a text with Czech letters into the focused field and clicks the button.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Started {
    QJsonObject report;
    int exitCode = -1;
    bool exitedNormally = false;
    QByteArray output;
};

// Runs the program until it ends with the probe and `environment` added to its own; empty
// report where the probe wrote none.
Started Start(const QProcessEnvironment& environment)
{
    Started started;
    QTemporaryDir folder;
    const QString reportFile = folder.filePath("report.json");
    QProcessEnvironment withProbe = environment;
    withProbe.insert("QT_QPA_PLATFORM", "offscreen");
    withProbe.insert("QT_PLUGIN_PATH", STROMY_PROBE_PLUGINS);
    withProbe.insert("QT_QPA_GENERIC_PLUGINS", "startupprobe:" + reportFile);
    QProcess program;
    program.setProcessEnvironment(withProbe);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(STROMY_BINARY, QStringList());
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    started.exitedNormally = program.exitStatus() == QProcess::NormalExit;
    started.exitCode = program.exitCode();
    started.output = program.readAll();
    QFile file(reportFile);
    if (file.open(QIODevice::ReadOnly)) {
        started.report = QJsonDocument::fromJson(file.readAll()).object();
    }
    return started;
}

// The environment of a program that finds no icon theme, as one run from its build folder.
QProcessEnvironment WithoutIconTheme()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", "/nonexistent");
    environment.insert("XDG_DATA_DIRS", "/nonexistent");
    environment.insert("HOME", "/nonexistent");
    return environment;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensTheWindowAndEndsWhenItCloses();
    void windowHoldsTheComponents_data();
    void windowHoldsTheComponents();
    void readsAndShowsCzechInAnyLocale_data();
    void readsAndShowsCzechInAnyLocale();

private:
    Started started_;
};

void StartupTest::initTestCase()
{
    started_ = Start(WithoutIconTheme());
    QVERIFY2(!started_.report.isEmpty(), started_.output.constData());
}

void StartupTest::opensTheWindowAndEndsWhenItCloses()
{
    QCOMPARE(started_.report["title"].toString(), QString("Porovnání stromů"));
    QCOMPARE(started_.report["accessibleName"].toString(), QString("Porovnání stromů"));
    // The name by which the window system finds the program's entry, and through it the icon
    // that the entry names.
    QCOMPARE(started_.report["desktopEntry"].toString(), QString("cz.stromy.stromy"));
    // Qt's offscreen platform names no icon theme, so the icon is the one of the embedded
    // images found under the icon's name, every size of them.
    QCOMPARE(started_.report["iconSizes"].toArray(),
             QJsonArray({16, 22, 24, 32, 48, 64, 128, 256}));
    QCOMPARE(started_.report["focus"].toString(), QString("Edit1"));
    QVERIFY(started_.exitedNormally);
    QCOMPARE(started_.exitCode, 0);
}

void StartupTest::windowHoldsTheComponents_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("widens"); // to its caption, where the font needs more width
    QTest::newRow("Label1") << 0 << "Label1" << "StaticText" << "1. strom:" << ""
                            << QRect(8, 16, 40, 13) << true;
    QTest::newRow("Label2") << 1 << "Label2" << "StaticText" << "2. strom:" << ""
                            << QRect(8, 40, 40, 13) << true;
    QTest::newRow("Edit1") << 2 << "Edit1" << "EditableText" << "1. strom:" << ""
                           << QRect(56, 12, 121, 21) << false;
    QTest::newRow("Edit2") << 3 << "Edit2" << "EditableText" << "2. strom:" << ""
                           << QRect(56, 36, 121, 21) << false;
    QTest::newRow("Button1") << 4 << "Button1" << "Button" << "Porovnej" << ""
                             << QRect(192, 24, 75, 25) << false;
    QTest::newRow("Edit3") << 5 << "Edit3" << "EditableText" << "Výsledek porovnání" << ""
                           << QRect(288, 26, 121, 21) << false;
}

void StartupTest::windowHoldsTheComponents()
{
    QFETCH(int, index);
    QFETCH(QString, object);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QRect, rect);
    QFETCH(bool, widens);
    const QJsonArray children = started_.report["children"].toArray();
    QCOMPARE(children.size(), 6);
    const QJsonObject child = children[index].toObject();
    QCOMPARE(child["object"].toString(), object);
    QCOMPARE(child["role"].toString(), role);
    QCOMPARE(child["name"].toString(), name);
    QCOMPARE(child["value"].toString(), value);
    const QJsonArray place = child["rect"].toArray();
    QRect shown(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    if (widens && shown.width() > rect.width()) {
        shown.setWidth(rect.width());
    }
    QCOMPARE(shown, rect);
}

void StartupTest::readsAndShowsCzechInAnyLocale_data()
{
    // The variables of the locale to set; every other one of them is taken away.
    QTest::addColumn<QStringList>("locale");
    QTest::newRow("no locale set") << QStringList();
    QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C"};
    QTest::newRow("LANG=C") << QStringList{"LANG=C"};
    QTest::newRow("LANG=C.UTF-8") << QStringList{"LANG=C.UTF-8"};
    QTest::newRow("LANG=cs_CZ.UTF-8, installed or not") << QStringList{"LANG=cs_CZ.UTF-8"};
}

// Started in the POSIX locale, or in one that is not installed, the program still shows its
// Czech captions, takes Czech letters typed into a field, and names them in its error report.
void StartupTest::readsAndShowsCzechInAnyLocale()
{
    QFETCH(QStringList, locale);
    QProcessEnvironment environment = WithoutIconTheme();
    for (const QString& name : environment.keys()) {
        if (name == "LANG" || name == "LANGUAGE" || name.startsWith("LC_")) {
            environment.remove(name);
        }
    }
    for (const QString& variable : locale) {
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    const Started started = Start(environment);
    QVERIFY2(!started.report.isEmpty(), started.output.constData());
    QCOMPARE(started.report["title"].toString(), QString("Porovnání stromů"));
    const QJsonArray children = started.report["children"].toArray();
    QCOMPARE(children.size(), 6);
    QCOMPARE(children[0].toObject()["name"].toString(), QString("1. strom:"));
    QCOMPARE(children[5].toObject()["name"].toString(), QString("Výsledek porovnání"));
    QCOMPARE(started.report["typed"].toString(), QString("1 žluť"));
    QCOMPARE(started.report["report"].toString(), QString("'žluť' is not a valid integer value."));
    QVERIFY(started.exitedNormally);
    QCOMPARE(started.exitCode, 0);
}

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
