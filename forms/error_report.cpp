// The report is a dialog of our own rather than a QMessageBox: a QMessageBox reads text that
// looks like markup as rich text, lays out a long message for seconds, and grows past the
// screen's edge. Here the message is plain text on one line; when it is wider than the screen
// allows, its middle is elided (start and end stay in view) and the whole text waits behind a
// details button, laid out only when asked for, in short lines.
//
// Eliding measures text, which costs time in its length, so a very long message is first cut
// to a few thousand characters around its middle; no screen shows more than that on one line.

#include "forms/error_report.h"

#include "editor/control_pictures.h"
#include "editor/line_editor.h"
#include "editor/utf8.h"
#include "forms/application.h"
#include "forms/screen_place.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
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

// A read-only view of a long text broken into short lines, so that only the lines in view are
// ever laid out; one line of megabytes takes seconds to lay out. Breaks never split a
// surrogate pair. Control characters and no-break spaces are shown as their pictures (of the
// same length, so positions carry over), and copying gives back the text as it was.
class DetailsView : public QPlainTextEdit {
public:
    explicit DetailsView(const QString& text) : text_(text)
    {
        constexpr qsizetype kLineLength = 100;
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        const QString shown = WithControlPictures(text);
        QString broken;
        broken.reserve(text.size() + text.size() / kLineLength + 1);
        for (qsizetype start = 0; start < text.size();) {
            qsizetype length = std::min(kLineLength, text.size() - start);
            if (text[start + length - 1].isHighSurrogate() && start + length < text.size()) {
                ++length;
            }
            if (start > 0) {
                broken += QChar::ParagraphSeparator;
            }
            lineStarts_.push_back(start);
            broken += QStringView(shown).mid(start, length);
            start += length;
        }
        setPlainText(broken);
    }

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        const qsizetype from = OriginalPosition(cursor.selectionStart());
        const qsizetype to = OriginalPosition(cursor.selectionEnd());
        auto* copied = new QMimeData;
        copied->setText(text_.mid(from, to - from));
        return copied;
    }

private:
    qsizetype OriginalPosition(int position) const
    {
        const QTextBlock block = document()->findBlock(position);
        if (!block.isValid() || lineStarts_.empty()) {
            return text_.size();
        }
        const auto line = static_cast<std::size_t>(block.blockNumber());
        return lineStarts_[line] + (position - block.position());
    }

    QString text_;
    std::vector<qsizetype> lineStarts_;
};

// The message as shown, with its control characters drawn as pictures; copying from it gives
// the text as it was: the selected part where the whole message is shown (the pictures keep
// every position), the whole text where its middle is elided.
class MessageLabel : public QLabel {
public:
    explicit MessageLabel(const QString& exact) : exact_(exact)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label's own menu would copy the pictures.
        setContextMenuPolicy(Qt::NoContextMenu);
    }

    // `whole`: `shown` is the exact text with pictures, position for position.
    void Show(const QString& shown, bool whole)
    {
        setText(shown);
        whole_ = whole;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
        return QLabel::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->matches(QKeySequence::Copy)) {
            QLabel::keyPressEvent(event);
            return;
        }
        const bool part = whole_ && hasSelectedText();
        QGuiApplication::clipboard()->setText(
            part ? exact_.mid(selectionStart(), selectedText().size()) : exact_);
    }

private:
    const QString& exact_;
    bool whole_ = false;
};

QString DetailsCaption(bool shown)
{
    return shown ? QCoreApplication::translate("QMessageBox", "Hide Details...")
                 : QCoreApplication::translate("QMessageBox", "Show Details...");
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

        // Shown with its control characters visible, so that a refused line shows why.
        auto* message = new MessageLabel(text_);
        message->setObjectName("ErrorText");
        const QString cut = WithControlPictures(CutAroundMiddle(text));
        const QString shown = message->fontMetrics().elidedText(cut, Qt::ElideMiddle, TextWidth());
        const bool whole = shown == cut && cut.size() == text.size();
        message->Show(shown, whole);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(message, 1);
        layout_ = new QVBoxLayout(this);
        layout_->addLayout(row);
        if (!whole) {
            // Named as a QMessageBox names it, so that Qt's translations name it too. A caption
            // that would make the box wider than the message may be (a very large font) is
            // elided, so that the box still fits the screen.
            auto* details = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
            details->setObjectName("ErrorDetailsButton");
            details->setCheckable(true);
            const int ok = buttons->button(QDialogButtonBox::Ok)->sizeHint().width();
            const int room = std::max(0, TextWidth() - ok);
            const auto caption = [details, room](bool open) {
                details->setText(DetailsCaption(open));
                const int padding = details->sizeHint().width() -
                                    details->fontMetrics().horizontalAdvance(details->text());
                details->setText(details->fontMetrics().elidedText(
                    DetailsCaption(open), Qt::ElideRight, std::max(0, room - padding)));
            };
            caption(false);
            connect(details, &QPushButton::toggled, this, [this, caption](bool visible) {
                caption(visible);
                ShowDetails(visible);
            });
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
            const QRect frame = frameGeometry();
            move(PlaceWithin(frame.topLeft(), frame.size(), shown->availableGeometry()));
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
            details_ = new DetailsView(text_);
            details_->setObjectName("ErrorDetails");
            details_->setFixedSize(TextWidth(), details_->fontMetrics().lineSpacing() * 12);
            layout_->insertWidget(1, details_);
        }
        details_->setVisible(visible);
    }

    QString text_;
    QVBoxLayout* layout_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
};

std::function<std::string_view(const std::exception&)>& ErrorMessageReader()
{
    static std::function<std::string_view(const std::exception&)> reader;
    return reader;
}

std::string_view ErrorMessage(const std::exception& error)
{
    const auto& reader = ErrorMessageReader();
    return reader ? reader(error) : std::string_view(error.what());
}

// The follow-ups queued by the handler that RunGuarded runs now; null outside one.
std::vector<ErrorFollowUp>* queuedFollowUps = nullptr;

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

namespace {

void Report(const std::exception& error)
{
    try {
        ShowErrorReport(ErrorMessage(error));
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
}

void RunFollowUps(const std::vector<ErrorFollowUp>& followUps, const std::exception& error)
{
    for (const ErrorFollowUp& followUp : followUps) {
        try {
            followUp(error);
        } catch (const std::bad_alloc&) {
        } catch (const std::exception& failed) {
            Report(failed);
        }
    }
}

} // namespace

void ReportOutOfMemory() noexcept
{
    // By the time the report is shown the failed request has been unwound and its memory
    // freed, so the small box can be built; should even that fail, nothing is shown and the
    // window stays as it was, for no exception may leave through Qt.
    if (const auto& relief = LineEditor::memoryRelief()) {
        relief();
    }
    try {
        ShowErrorReport("Out of memory");
    } catch (const std::bad_alloc&) {
    }
}

void SetMemoryRelief(std::function<void()> relief)
{
    LineEditor::setMemoryRelief(std::move(relief));
}

void SetErrorMessageReader(std::function<std::string_view(const std::exception&)> reader)
{
    ErrorMessageReader() = std::move(reader);
}

void AfterErrorReport(ErrorFollowUp followUp)
{
    if (queuedFollowUps != nullptr) {
        queuedFollowUps->push_back(std::move(followUp));
    }
}

void RunGuarded(const std::function<void()>& handler)
{
    std::vector<ErrorFollowUp> followUps;
    std::exception_ptr failure;
    {
        // A nested event loop (a modal box) may run another handler inside this one: each
        // queues into its own list.
        std::vector<ErrorFollowUp>* const outer = std::exchange(queuedFollowUps, &followUps);
        try {
            handler();
        } catch (...) {
            failure = std::current_exception();
        }
        queuedFollowUps = outer;
    }
    if (failure == nullptr) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc& error) {
        ReportOutOfMemory();
        RunFollowUps(followUps, error);
    } catch (const std::exception& error) {
        Report(error);
        RunFollowUps(followUps, error);
    }
}
