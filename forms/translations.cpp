// Two translators at most are installed at a time, Qt's and the program's, both children of
// the application object, so that they go with it; a later call deletes the earlier ones,
// which takes them out of the application.

#include "forms/translations.h"

#include "editor/utf8.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

QPointer<QTranslator> qtTranslator;
QPointer<QTranslator> programTranslator;

// A translator for `locale` from `folder`, installed, or null where none of the locale's
// languages has a file there.
QTranslator* Install(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace

void InstallTranslations(std::string_view catalog, std::string_view locale)
{
    delete qtTranslator;
    delete programTranslator;
    const QLocale chosen = locale.empty() ? QLocale() : QLocale(FromUtf8(locale));
    qtTranslator = Install(chosen, QStringLiteral("qtbase"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    programTranslator = Install(chosen, FromUtf8(catalog), QStringLiteral(":/i18n"));
}
