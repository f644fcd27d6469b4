// The seed dialog of the Qt back-end: a one-line field that keeps its caret, in a fixed dialog.
#include "platform/qt/qt_input_dialog.h"

#include <QDialog>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "platform/qt/qt_windows.h"

namespace {

// A control's place in the layout, moved down by `down`, and at least as high as Qt's size
// hint: the layout is drawn for a 9-point font, and a larger one needs taller controls.
LayoutRect Placed(const LayoutRect& r, int down, const QWidget& control) {
    return {r.x, r.y + down, r.width, std::max(r.height, control.sizeHint().height())};
}

// A text field that keeps its caret and selection as they were whenever it gets the focus back,
// as when the player returns to the dialog from another window: Qt would select all of it
// for some ways of arriving. A text pasted or dropped into it ends at its first line break, as
// in a one-line field of the other platforms; Qt would keep the break, which no seed holds.
class SeedField : public QLineEdit {
  public:
    explicit SeedField(QWidget* parent) : QLineEdit(parent) {
        connect(this, &QLineEdit::textEdited, this, [this] { EndInsertAtLineBreak(); });
    }

    void SetAnswer(const QString& text) {
        setText(text);
        before_ = text;
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        const int caret = cursorPosition();
        const bool hadSelection = hasSelectedText();
        QLineEdit::focusInEvent(event);
        if (!hadSelection && hasSelectedText()) {
            deselect();
            setCursorPosition(caret);
        }
    }

  private:
    // Typing cannot put a line break in the field, so a break is in what the player just
    // inserted: the part of the new text between what it shares with the old at either end.
    void EndInsertAtLineBreak() {
        const QString now = text();
        qsizetype start = 0;
        while (start < now.size() && start < before_.size() && now[start] == before_[start])
            ++start;
        qsizetype tail = 0;
        while (tail < now.size() - start && tail < before_.size() - start &&
               now[now.size() - 1 - tail] == before_[before_.size() - 1 - tail])
            ++tail;
        const QString inserted = now.mid(start, now.size() - start - tail);
        qsizetype lineBreak = 0;
        while (lineBreak < inserted.size() && inserted[lineBreak] != u'\r' &&
               inserted[lineBreak] != u'\n')
            ++lineBreak;
        if (lineBreak < inserted.size()) {
            const QString kept = now.left(start) + inserted.left(lineBreak) + now.right(tail);
            setText(kept);
            setCursorPosition(static_cast<int>(start + lineBreak));
        }
        before_ = text();
    }

    QString before_;
};

// The one-line input dialog: a prompt, a text field and an OK button at fixed places.
class InputDialog : public QDialog {
  public:
    InputDialog(QWidget* owner, const std::string& title, const std::string& prompt,
                const std::string& defaultText)
        : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          prompt_(this),
          field_(this),
          ok_(QStringLiteral("OK"), this) {
        setWindowTitle(WindowTitle(title));
        setWindowModality(Qt::ApplicationModal);
        QPalette face = palette();
        face.setColor(QPalette::Window, face.color(QPalette::Button));
        setPalette(face);
        setAutoFillBackground(true);

        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        prompt_.setFont(font);
        prompt_.setTextFormat(Qt::PlainText);
        prompt_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        prompt_.setText(FromUtf8(prompt));
        // The field is named by its prompt, as a stock input dialog's is.
        prompt_.setBuddy(&field_);

        field_.setFont(font);
        field_.setFrame(true);
        // Any paste arrives whole: the seed rule keeps the last eight digits of a long answer,
        // so a cut at Qt's default 32,767 characters would give the wrong seed.
        field_.setMaxLength(std::numeric_limits<int>::max());
        field_.SetAnswer(FromUtf8(defaultText));

        // The button never takes the focus: Enter presses it from the field, and Tab has
        // nowhere to go.
        ok_.setFont(font);
        ok_.setFocusPolicy(Qt::NoFocus);
        ok_.setAutoDefault(true);
        ok_.setDefault(true);
        connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);

        // Each control keeps its place below the one above it; what they grow by, the dialog
        // grows by too.
        const LayoutRect promptPlace = Placed(INPUT_DIALOG_PROMPT, 0, prompt_);
        int down = promptPlace.height - INPUT_DIALOG_PROMPT.height;
        const LayoutRect fieldPlace = Placed(INPUT_DIALOG_FIELD, down, field_);
        down += fieldPlace.height - INPUT_DIALOG_FIELD.height;
        const LayoutRect okPlace = Placed(INPUT_DIALOG_OK, down, ok_);
        grown_ = down + okPlace.height - INPUT_DIALOG_OK.height;
        SetGeometry(prompt_, promptPlace);
        SetGeometry(field_, fieldPlace);
        SetGeometry(ok_, okPlace);
        KeepFixedSize(this);
    }

    // Shows the dialog with the outer size outer (taller by what the controls grew), centred on the
    // screen as the game wants, and runs it until it is closed; true for OK or Enter.
    bool Run(QSize outer, QMargins assumedFrame) {
        outer_ = outer + QSize(0, grown_);
        assumedFrame_ = assumedFrame;
        FitFrame(assumedFrame);
        field_.setFocus(Qt::OtherFocusReason);
        field_.deselect();
        field_.setCursorPosition(static_cast<int>(field_.text().size()));
        return exec() == QDialog::Accepted;
    }

    std::string Text() const { return field_.text().toStdString(); }

  protected:
    // The dialog's frame may differ from the main window's; once the real one is known the
    // inside is resized so that the outer size stays as asked.
    void moveEvent(QMoveEvent* event) override {
        QDialog::moveEvent(event);
        const QMargins frame = FrameMargins(this);
        if (frame != assumedFrame_ && HasFrame(frame)) {
            assumedFrame_ = frame;
            FitFrame(frame);
        }
    }

  private:
    void FitFrame(QMargins frame) {
        const QSize inner(std::max(1, outer_.width() - frame.left() - frame.right()),
                          std::max(1, outer_.height() - frame.top() - frame.bottom()));
        setFixedSize(inner);
        CentreOnScreen(this, outer_);
    }

    QLabel prompt_;
    SeedField field_;
    QPushButton ok_;
    int grown_ = 0;  // how much taller than the layout the desktop's font makes the dialog
    QSize outer_;
    QMargins assumedFrame_;
};

}  // namespace

std::string RunInputDialog(QWidget* owner, const std::string& title, const std::string& prompt,
                           const std::string& defaultText, QSize outer, QMargins assumedFrame) {
    InputDialog dialog(owner, title, prompt, defaultText);
    if (!dialog.Run(outer, assumedFrame)) return {};
    return dialog.Text();
}
