#pragma once

// Text crosses between Qt and the editor, the form layer and their callers as UTF-8.

#include <string>
#include <string_view>

#include <QString>

inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}
