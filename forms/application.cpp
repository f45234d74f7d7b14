// The application object wraps the one QApplication. The forms it creates are destroyed before
// it, so that no widget outlives the QApplication.

#include "forms/application.h"

#include "forms/utf8.h"

#include <QApplication>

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
    if (forms_.empty()) {
        return 0;
    }
    forms_.front()->Show();
    return QApplication::exec();
}

std::string TApplication::Title()
{
    return ToUtf8(QCoreApplication::applicationName());
}
