// The application object wraps the one QApplication. The forms it creates are destroyed before
// it, so that no widget outlives the QApplication.

#include "forms/application.h"

#include "editor/utf8.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

// QApplication keeps referring to argc and argv, so both must stay valid for as long as this
// object lives.
TApplication::TApplication(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv))
{
}

TApplication::~TApplication()
{
    forms_.clear();
}

int TApplication::Run()
{
    // With no form there is no window whose closing could end the loop, so exec() is never
    // entered.
    if (forms_.empty()) {
        return 0;
    }
    // Only the first form created is shown here; the others stay as they were created.
    forms_.front()->Show();
    return QApplication::exec();
}

std::string TApplication::Title()
{
    return ToUtf8(QCoreApplication::applicationName());
}

void TApplication::SetIcon(std::string_view name)
{
    const QString themeName = FromUtf8(name);
    QIcon icon = QIcon::fromTheme(themeName);
    if (icon.isNull()) {
        QDirIterator files(QStringLiteral(":/icons/") + themeName, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            // Each file adds its image to the same icon; with no files the icon stays null and the
            // check below skips it.
            icon.addFile(files.next());
        }
    }
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
    }
}

void TApplication::SetDesktopEntry(std::string_view id)
{
    QGuiApplication::setDesktopFileName(FromUtf8(id));
}
