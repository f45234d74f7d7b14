// The report is a dialog of our own rather than a QMessageBox: a QMessageBox reads text that
// looks like markup as rich text, lays out a long message for seconds, and grows past the
// screen's edge. Here the message is plain text on one line; when it is wider than the screen
// allows, its middle is elided (start and end stay in view) and the whole text waits behind a
// Details button, laid out only when asked for.
//
// Eliding measures text, which costs time in its length, so a very long message is first cut
// to a few thousand characters around its middle; no screen shows more than that on one line.

#include "forms/error_report.h"

#include "forms/application.h"
#include "forms/utf8.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr qsizetype kMeasuredEnd = 2000; // characters kept from each end before measuring

// `text` cut to its first and last kMeasuredEnd characters, never inside a surrogate pair.
QString CutAroundMiddle(const QString& text)
{
    if (text.size() <= 2 * kMeasuredEnd) {
        return text;
    }
    qsizetype headEnd = kMeasuredEnd;
    if (text[headEnd - 1].isHighSurrogate()) {
        --headEnd;
    }
    qsizetype tailStart = text.size() - kMeasuredEnd;
    if (text[tailStart].isLowSurrogate()) {
        ++tailStart;
    }
    return text.left(headEnd) + QChar(0x2026) + text.mid(tailStart);
}

class ErrorReportBox : public QDialog {
public:
    ErrorReportBox(const QString& text, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
          text_(text)
    {
        setObjectName("ErrorReport");
        setWindowTitle(QString::fromStdString(TApplication::Title()));
        setModal(true);

        auto* icon = new QLabel;
        icon->setObjectName("ErrorIcon");
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()
                            ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                            .pixmap(iconSize, iconSize));
        icon->setAlignment(Qt::AlignTop);

        auto* message = new QLabel;
        message->setObjectName("ErrorText");
        message->setTextFormat(Qt::PlainText);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QString shown =
            message->fontMetrics().elidedText(CutAroundMiddle(text), Qt::ElideMiddle, TextWidth());
        message->setText(shown);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(message, 1);
        layout_ = new QVBoxLayout(this);
        layout_->addLayout(row);
        if (shown != text) {
            auto* details = buttons->addButton(tr("Details"), QDialogButtonBox::ActionRole);
            details->setObjectName("ErrorDetailsButton");
            details->setCheckable(true);
            connect(details, &QPushButton::toggled, this, &ErrorReportBox::ShowDetails);
        }
        layout_->addWidget(buttons);
        layout_->setSizeConstraint(QLayout::SetFixedSize);

        auto* copy = new QShortcut(QKeySequence::Copy, this);
        connect(copy, &QShortcut::activated, this,
                [this] { QGuiApplication::clipboard()->setText(text_); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // Centred over its parent, the box may still stick out past the screen's edge.
        if (const QScreen* shown = screen(); shown != nullptr) {
            const QRect available = shown->availableGeometry();
            const QRect frame = frameGeometry();
            const int left =
                std::clamp(frame.left(), available.left(),
                           std::max(available.left(), available.right() - frame.width() + 1));
            const int top =
                std::clamp(frame.top(), available.top(),
                           std::max(available.top(), available.bottom() - frame.height() + 1));
            move(left, top);
        }
    }

private:
    // The widest the message may be on this screen, leaving room for the icon and margins.
    int TextWidth() const
    {
        const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        const int available = shown != nullptr ? shown->availableGeometry().width() : 1024;
        return available * 2 / 3;
    }

    void ShowDetails(bool visible)
    {
        if (details_ == nullptr) {
            details_ = new QPlainTextEdit;
            details_->setObjectName("ErrorDetails");
            details_->setReadOnly(true);
            details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            details_->setWordWrapMode(QTextOption::WrapAnywhere);
            details_->setFixedSize(TextWidth(), details_->fontMetrics().lineSpacing() * 12);
            details_->setPlainText(text_);
            layout_->insertWidget(1, details_);
        }
        details_->setVisible(visible);
    }

    QString text_;
    QVBoxLayout* layout_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
};

} // namespace

std::string ErrorReportText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

void ShowErrorReport(std::string_view message)
{
    ErrorReportBox box(FromUtf8(ErrorReportText(message)), QApplication::activeWindow());
    box.exec();
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorReport(error.what());
    }
}
