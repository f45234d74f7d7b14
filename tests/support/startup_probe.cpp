// A Qt generic plugin that reads a program's first window from inside its process: loaded by
// QGuiApplication where QT_QPA_GENERIC_PLUGINS (or -plugin) names "startupprobe:<file>", it
// waits until a top-level widget is shown and exposed and the focus has settled, writes what
// the window shows to <file> as JSON, and closes the window as a user would. So a test can run
// the built program itself, its own main() and all, and read its window from outside.
//
// The report: the window's title, its icon's theme name and sizes, the application's desktop
// entry, the object name of the focused widget, and the window's accessible children in
// order, each with its object name, role, name, value and place within the window; then, after
// the probe has typed kTyped into the focused field as key events carrying its characters and
// clicked Button1, what the field holds ("typed") and the message of the error report that
// the click showed ("report"), which the probe closes.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGenericPlugin>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// A valid number, then one that is not and that no 8-bit encoding but UTF-8's holds whole.
const QString kTyped = QStringLiteral("1 žluť");

QJsonArray Rect(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QJsonObject Describe(QWidget& window)
{
    QJsonArray sizes;
    for (const QSize& size : window.windowIcon().availableSizes()) {
        sizes.append(size.width());
    }
    QJsonArray children;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (int i = 0; accessible != nullptr && i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child == nullptr) {
            continue;
        }
        children.append(QJsonObject{
            {"object", child->object() != nullptr ? child->object()->objectName() : QString()},
            {"role", QMetaEnum::fromType<QAccessible::Role>().valueToKey(child->role())},
            {"name", child->text(QAccessible::Name)},
            {"value", child->text(QAccessible::Value)},
            {"rect", Rect(child->rect().translated(-origin))},
        });
    }
    QWidget* focus = QApplication::focusWidget();
    return {
        {"title", window.windowTitle()},
        {"accessibleName", accessible != nullptr ? accessible->text(QAccessible::Name) : QString()},
        {"iconName", window.windowIcon().name()},
        {"iconSizes", sizes},
        {"desktopEntry", QGuiApplication::desktopFileName()},
        {"focus", focus != nullptr ? focus->objectName() : QString()},
        {"children", children},
    };
}

// Polls for the first shown window; gives the focus some turns of the event loop to arrive.
// Then types, clicks, and polls for the report inside its own event loop.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(QString reportFile) : reportFile_(std::move(reportFile))
    {
        connect(&timer_, &QTimer::timeout, this, &StartupProbe::Poll);
        timer_.start(20);
    }

private:
    void Poll()
    {
        if (window_ == nullptr) {
            FindWindow();
        } else if (!reportSeen_) {
            ReadReport();
        } else if (QApplication::activeModalWidget() == nullptr) {
            Finish();
        }
    }

    void FindWindow()
    {
        QWidget* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowHandle() != nullptr &&
                widget->windowHandle()->isExposed()) {
                window = widget;
                break;
            }
        }
        if (window == nullptr || (QApplication::focusWidget() == nullptr && ++waited_ < 50)) {
            return;
        }
        window_ = window;
        waited_ = 0;
        report_ = Describe(*window);
        field_ = QApplication::focusWidget();
        if (field_ != nullptr) {
            for (const QChar character : kTyped) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
                QApplication::sendEvent(field_, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
                QApplication::sendEvent(field_, &release);
            }
            report_["typed"] = Value(*field_);
        }
        auto* button = window->findChild<QAbstractButton*>("Button1");
        if (button == nullptr) {
            reportSeen_ = true;
            return;
        }
        // Queued: the click's report runs an event loop of its own, in which this timer reads it.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    void ReadReport()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (++waited_ > 500) { // ten seconds: no report came
                reportSeen_ = true;
            }
            return;
        }
        const auto* text = box->findChild<QLabel*>("ErrorText");
        report_["report"] = text != nullptr ? text->text() : QString();
        reportSeen_ = true;
        box->reject();
    }

    void Finish()
    {
        timer_.stop();
        QFile file(reportFile_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(report_).toJson());
        }
        file.close();
        window_->close();
    }

    static QString Value(QWidget& field)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
        return accessible != nullptr ? accessible->text(QAccessible::Value) : QString();
    }

    QString reportFile_;
    QTimer timer_;
    int waited_ = 0;
    QWidget* window_ = nullptr;
    QWidget* field_ = nullptr;
    QJsonObject report_;
    bool reportSeen_ = false;
};

} // namespace

class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")

public:
    QObject* create(const QString& key, const QString& reportFile) override
    {
        if (key.compare(QLatin1String("startupprobe"), Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
        // QGuiApplication deletes the objects of its generic plugins when it ends.
        return new StartupProbe(reportFile);
    }
};

#include "startup_probe.moc"
