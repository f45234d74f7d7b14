// A Qt generic plugin that reads a program's first window from inside its process: loaded by
// QGuiApplication where QT_QPA_GENERIC_PLUGINS (or -plugin) names "startupprobe:<file>", it
// waits until a top-level widget is shown and exposed and the focus has settled, writes what
// the window shows to <file> as JSON, and closes the window as a user would. So a test can run
// the built program itself, its own main() and all, and read its window from outside.
//
// The report: the window's title, its icon's theme name and sizes, the application's desktop
// entry, the object name of the focused widget, and the window's accessible children in
// order, each with its object name, role, name, value and place within the window.

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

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
        timer_.stop();
        QFile file(reportFile_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(Describe(*window)).toJson());
        }
        file.close();
        window->close();
    }

    QString reportFile_;
    QTimer timer_;
    int waited_ = 0;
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
