// The sentences are the window's own texts, translated in the context "TForm1"; the numbers
// are filled in as plain decimals, without grouping, so that they read as the texts write them.

#include "window/sentence.h"

#include "editor/utf8.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include <QCoreApplication>
#include <QString>

namespace {

// The position of the token at `at` in `text`; a missing offset counts as the text's start.
// An answer comes only from texts whose every token converted, and a token that converts is
// ASCII (a sign, digits, a hexadecimal prefix), so each byte of such a text is one character and
// the position needs no pass over the bytes before it.
QString PositionOf([[maybe_unused]] std::string_view text, const std::optional<std::size_t>& at)
{
    const std::size_t offset = at.value_or(0);
    assert(CharacterPosition(text, offset) == offset + 1);
    return QString::number(offset + 1);
}

} // namespace

std::size_t CharacterPosition(std::string_view text, std::size_t offset)
{
    // Every byte but a continuation byte (10xxxxxx) starts a character.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char c) {
               return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
           }));
}

std::string AnswerSentence(const AnswerPlaces& places, std::string_view first,
                           std::string_view second)
{
    const std::string_view own = places.tree == 2 ? second : first;
    const std::optional<std::size_t>& ownAt = places.tree == 2 ? places.secondAt : places.firstAt;
    const QString tree = QString::number(places.tree);
    const QString node = QString::number(places.node);
    QString sentence;
    switch (places.kind) {
    case AnswerKind::TreesSame:
        sentence = QCoreApplication::translate("TForm1", "Stromy jsou shodné.");
        break;
    case AnswerKind::LabelExchange:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Záměna hodnot %1 a %2: poprvé v uzlu č. %3 (1. strom znak %4, "
                          "2. strom znak %5).")
                .arg(QString::number(places.firstNumber), QString::number(places.secondNumber),
                     node, PositionOf(first, places.firstAt), PositionOf(second, places.secondAt));
        break;
    case AnswerKind::ExtraLeaf:
        sentence =
            QCoreApplication::translate("TForm1",
                                        "%1. strom má navíc list %2: uzel č. %3, znak %4.")
                .arg(tree, QString::number(places.firstNumber), node, PositionOf(own, ownAt));
        break;
    case AnswerKind::MoreThanOneChange:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Stromy se liší víc než jednou změnou; další rozdíl v uzlu č. %1 "
                          "(1. strom znak %2, 2. strom znak %3).")
                .arg(node, PositionOf(first, places.firstAt), PositionOf(second, places.secondAt));
        break;
    case AnswerKind::NotBalanced:
        sentence =
            QCoreApplication::translate(
                "TForm1",
                "1. strom není vyvážený: uzel č. %1 (znak %2) má podstromy výšek %3 a %4.")
                .arg(node, PositionOf(first, places.firstAt), QString::number(places.firstNumber),
                     QString::number(places.secondNumber));
        break;
    case AnswerKind::EmptyText:
        sentence = QCoreApplication::translate("TForm1", "%1. strom: prázdný text.").arg(tree);
        break;
    case AnswerKind::OddCount:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: lichý počet čísel (poslední číslo na znaku %2).")
                       .arg(tree, PositionOf(own, ownAt));
        break;
    case AnswerKind::EndsInsideTree:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: text končí uprostřed stromu, uzel č. %2 (znak %3) "
                                 "čeká na další potomky.")
                       .arg(tree, node, PositionOf(own, ownAt));
        break;
    }
    return ToUtf8(sentence);
}
