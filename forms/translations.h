#pragma once

// The languages of the program's texts and of Qt's own (context menus, standard buttons).

#include <string_view>

// Installs the translations for `locale` (such as "cs_CZ" or "en_GB"; empty: the user's
// locale): Qt's own texts from Qt's translations folder, and the program's catalog, embedded as
// the Qt resource ":/i18n/<catalog>_<language>.qm". Replaces the ones an earlier call installed.
// A text without a translation for the locale stays as written in the source. Needs the
// QApplication; reads a few small files.
void InstallTranslations(std::string_view catalog, std::string_view locale = {});
