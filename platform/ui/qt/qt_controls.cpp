// Views of the simple controls: numeric and string boxes, text boxes,
// labels, toggles, LEDs, rings, list boxes, buttons, decorations, timers.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <array>
#include <vector>

#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {
namespace {

// Converts the run time's std::string to a QString, reading it as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// (Setting a palette or font that is already there still costs a
// propagation to the widget and its children: only changes are set.)
void setTextColors(QWidget* w, const Control& c, QPalette::ColorRole text, QPalette::ColorRole base) {
    // The palette is copied and changed, then set only if it differs or if the widget has no
    // palette of its own yet. A transparent text background leaves the style's base colour in
    // place.
    QPalette pal = w->palette();
    setLiveColor(pal, w, text, toQColor(c.textColor));
    if (!isTransparent(c.textBgColor)) pal.setColor(base, toQColor(c.textBgColor));
    if (pal != w->palette() || !w->testAttribute(Qt::WA_SetPalette)) w->setPalette(pal);
    if (w->font().bold() != c.bold) {
        QFont f = w->font();
        f.setBold(c.bold);
        w->setFont(f);
    }
}

// Width of a number's text in a font: the sum of its characters' advances,
// each measured once per font. Numbers have no kerning, so this is the width
// shaping would give, without shaping the text each time a box is filled
// (which made up a good part of the start-up). Other text is measured whole.
qreal numberTextWidth(const QFont& font, const QString& text) {
    struct Table {
        QFont font;
        std::array<qreal, 128> advance;
    };
    // One table for each distinct font ever measured, searched in order. The list only grows and
    // is never cleared.
    static std::vector<Table> tables;
    const Table* table = nullptr;
    for (const Table& t : tables)
        if (t.font == font) table = &t;
    if (!table) {
        Table t{font, {}};
        const QFontMetricsF metrics(font);
        // Only codes 32 to 127 are measured. Entries below 32 stay zero but are never read,
        // because such characters take the fallback below.
        for (int c = 32; c < 128; ++c) t.advance[c] = metrics.horizontalAdvance(QChar(c));
        tables.push_back(t);
        table = &tables.back();
    }
    qreal width = 0;
    for (QChar ch : text) {
        // Any character outside printable ASCII sends the whole text to full shaping instead. For
        // example, "1.5e-3" is the sum of six table entries, while a text holding "µ" is measured
        // whole.
        if (ch.unicode() < 32 || ch.unicode() >= 128) return QFontMetricsF(font).horizontalAdvance(text);
        width += table->advance[ch.unicode()];
    }
    return width;
}

// ------------------------------------------------------------ numeric, string
// A line edit that shows the value with the control's precision and format.
// Only an edit changes the stored value: leaving the box with the text as
// shown keeps the very value the program set.
class LineView : public ControlView {
public:
    LineView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        edit_ = new QLineEdit(parent);
        makeCaption(c, parent);
        installClickFilter(edit_, panel_, ctrl_);
        // The lambda captures the panel and control numbers, not the view, and looks the control
        // up again when it runs. So it does nothing harmful if the control has gone in the
        // meantime.
        const int panel = panel_, ctrl = ctrl_;
        QLineEdit* e = edit_;
        QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [panel, ctrl, e]() {
            // editingFinished comes on Return and on leaving the box. The modified flag lets only
            // real edits reach the run time, so a value shown rounded, such as 0.123456789 shown
            // as 0.1235, keeps all its digits.
            if (!e->isModified()) return;
            // The flag is cleared before the text is handed on, so Return followed by leaving the
            // box sends the edit only once.
            e->setModified(false);
            if (detail::userSetText(panel, ctrl, e->text().toStdString()) != UI_OK) {
                // Not a number, or not allowed: show the stored value again.
                detail::Panel* p;
                detail::Control* c;
                // Re-syncing with Change::Value writes the formatted stored value back over the
                // rejected text.
                if (detail::lookup(panel, ctrl, p, c) == UI_OK && viewOf(*c))
                    viewOf(*c)->sync(*c, Change::Value, 0, 0, 0, 0);
            }
        });
        // The first sync runs as an attribute change, so the box gets its style, colours and
        // limits as well as its text.
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return edit_; }

    // A number long work shows all the time (the evaluations of a fit, its
    // sum of squares) is shown as it stands when the views catch up.
    bool showsLater(Change what) const override { return what == Change::Value; }
    // Only a flag is kept: showNow reads the value from the control as it stands then, so
    // intermediate values are never shown.
    void changedMeanwhile(const Control&, Change, int) override { behind_ = true; }
    void showNow(Control& c) override {
        if (behind_) sync(c, Change::Value, 0, 0, 0, 0);
    }

    void sync(Control& c, Change what, int, int, int, int) override {
        // Every sync shows the current value, so nothing is left behind after it.
        behind_ = false;
        if (what == Change::Geometry || what == Change::Attr) {
            syncCommon(c);
            edit_->setReadOnly(c.mode == CTRL_INDICATOR);
            // Narrow boxes (a rate table's cells) get a thin frame and no
            // padding from the application's style sheet. The box is styled
            // before its colours are set: styling sets a palette of its own.
            const bool narrow = c.width < 60;
            // The box is styled on its first sync and again only when it crosses the 60-pixel
            // width in either direction.
            if (narrow != narrow_ || !edit_->testAttribute(Qt::WA_WState_Polished)) {
                // A box already styled must be unpolished and polished again for the style sheet
                // to see the new property. A box not yet styled is simply polished for the first
                // time.
                const bool restyle = narrow != narrow_ && edit_->testAttribute(Qt::WA_WState_Polished);
                narrow_ = narrow;
                edit_->setProperty(kNarrowProperty, narrow);
                if (restyle) {
                    edit_->style()->unpolish(edit_);
                    edit_->style()->polish(edit_);
                }
                edit_->ensurePolished();
            }
            setTextColors(edit_, c, QPalette::Text, QPalette::Base);
            edit_->setTextMargins(0, 0, 0, 0);
            // A maximum length of zero or less means 32767, which lets the box hold any practical
            // string.
            if (c.kind == KIND_STRING) edit_->setMaxLength(c.maxLength > 0 ? c.maxLength : 32767);
            if (c.kind == KIND_NUMERIC) edit_->setAlignment(Qt::AlignRight);
        }
        if (what == Change::ActiveCtrl) edit_->setFocus();
        QString text = c.kind == KIND_NUMERIC
                           ? q(detail::formatNumber(detail::numericOf(c.value), c.dataType, c.format,
                                                    c.precision))
                           : q(c.value.s);
        // The text is set when it differs, or when the user has edits not yet handed on; those
        // edits are discarded. The blocker keeps setText from firing the box's signals.
        if (text != edit_->text() || edit_->isModified()) {
            QSignalBlocker block(edit_);
            edit_->setText(text);
            edit_->setModified(false);
        }
        // The font is fitted after the text is set, so it is measured against the text now shown.
        if (c.kind == KIND_NUMERIC) fitFont(text);
    }

private:
    // A number that does not fit its box is shown in a smaller font rather
    // than cut (narrow boxes of the rate table), down to the smallest text
    // size the panels use: the boxes are made wide enough for that.
    void fitFont(const QString& text) {
        QFont f = edit_->font();
        // The starting size is taken once, from the box's first font. A font sized in pixels
        // reports a point size of -1, so 9 points is used instead.
        if (baseSize_ <= 0) baseSize_ = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        // The room is the box's width less 4 pixels for a narrow frame or 8 pixels otherwise,
        // standing in for the frame and margins.
        const int room = edit_->width() - (narrow_ ? 4 : 8);
        // Taking the minimum means a starting size already below smallFontPoints() is never
        // shrunk.
        const double smallest = std::min(baseSize_, smallFontPoints());
        double size = baseSize_;
        f.setPointSizeF(size);
        // The size drops in half-point steps. For example, starting at 9 with a smallest size of
        // 7, it tries 8.5, 8, 7.5 and then 7, and stops at 7 even if the text still does not fit.
        while (size - 0.5 >= smallest && numberTextWidth(f, text) > room) {
            size -= 0.5;
            f.setPointSizeF(size);
        }
        // The font is set only when the size changed, which saves a font propagation on every
        // value.
        if (f.pointSizeF() != edit_->font().pointSizeF()) edit_->setFont(f);
    }

    QLineEdit* edit_;
    double baseSize_ = 0;
    bool narrow_ = false;
    bool behind_ = false;
};

// ------------------------------------------------------------ text box
class TextBoxView : public ControlView {
public:
    TextBoxView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        edit_ = new QPlainTextEdit(parent);
        makeCaption(c, parent);
        // Mouse presses land on the viewport, not on the QPlainTextEdit itself, so the click
        // filter goes there.
        installClickFilter(edit_->viewport(), panel_, ctrl_);
        edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        const int panel = panel_, ctrl = ctrl_;
        // The user's edits are taken when the box loses focus.
        edit_->installEventFilter(new FocusOut(edit_, panel, ctrl));
        sync(c, Change::Attr, 0, 0, 0, 0);
        // The sync above handles only the styling; reset fills in the lines.
        reset(c);
    }
    QWidget* widget() const override { return edit_; }

    // Lines long work writes many times a second (a fit's line per
    // evaluation) are shown together when the views catch up: the lines
    // put at the top and at the end meanwhile in one insertion each, the
    // whole text for any other change.
    bool showsLater(Change what) const override {
        return what == Change::TextInsert || what == Change::TextReplace || what == Change::TextDelete ||
               what == Change::TextReset;
    }
    // When this runs the control's lines already hold the new line. So an insert whose index is
    // the last one is an append: for example, inserting at index 5 of a list that now has 6 lines
    // counts as one line at the end. An insert at 0 counts as one at the top, and every other
    // change forces the whole text to be shown again.
    void changedMeanwhile(const Control& c, Change what, int a) override {
        behind_ = true;
        if (what == Change::TextInsert && a == 0)
            ++atTop_;
        else if (what == Change::TextInsert && a + 1 == static_cast<int>(c.lines.size()))
            ++atEnd_;
        else
            whole_ = true;
    }
    void showNow(Control& c) override { catchUp(c); }

    // While behind, the next line change is not applied by itself. The box instead catches up from
    // the control's current lines, which already include that change. Geometry and attribute
    // changes still go straight to syncNow.
    void sync(Control& c, Change what, int a, int, int, int) override {
        // A change to the lines is in what the box catches up with.
        if (behind_ && showsLater(what)) {
            catchUp(c);
            return;
        }
        syncNow(c, what, a);
    }

private:
    void catchUp(const Control& c) {
        if (!behind_) return;
        const int top = atTop_, end = atEnd_;
        const bool whole = whole_;
        behind_ = whole_ = false;
        atTop_ = atEnd_ = 0;
        const int lines = static_cast<int>(c.lines.size());
        // An empty document still has one block, so it counts as no lines shown.
        const int shown = shownEmpty() ? 0 : edit_->blockCount();
        // The quick path is taken only if the counts agree. For example, 10 lines shown plus 2 at
        // the top and 3 at the end must equal 15 lines. Otherwise, or when nothing is shown yet,
        // the whole text is set again.
        if (whole || shown == 0 || shown + top + end != lines) {
            reset(c);
            return;
        }
        QSignalBlocker block(edit_);
        if (top > 0) {
            QString text;
            // Each top line is followed by a newline and inserted at position 0, so the first
            // shown line moves down below them.
            for (int i = 0; i < top; ++i) text += q(c.lines[i]) + '\n';
            QTextCursor(edit_->document()).insertText(text);
        }
        if (end > 0) {
            QString text;
            // Each end line is preceded by a newline, so the last shown line is not joined to the
            // first new one.
            for (int i = lines - end; i < lines; ++i) text += '\n' + q(c.lines[i]);
            QTextCursor cur(edit_->document());
            cur.movePosition(QTextCursor::End);
            cur.insertText(text);
        }
    }

    void syncNow(Control& c, Change what, int a) {
        QSignalBlocker block(edit_);
        switch (what) {
            case Change::Geometry:
            case Change::Attr:
                syncCommon(c);
                edit_->setReadOnly(c.mode == CTRL_INDICATOR);
                setTextColors(edit_, c, QPalette::Text, QPalette::Base);
                return;
            case Change::TextInsert: {
                // After an insert the control has exactly one line more than is shown, with an
                // empty document counting as zero. Any other count, or an index past the end,
                // means the box is out of step, and the whole text is set again.
                if (static_cast<int>(c.lines.size()) != edit_->blockCount() + (shownEmpty() ? 0 : 1) ||
                    a >= static_cast<int>(c.lines.size())) {
                    reset(c);
                    return;
                }
                QTextCursor cur(edit_->document());
                if (shownEmpty()) {
                    // The empty document's single block takes the line, so no newline is added.
                    cur.insertText(q(c.lines[a]));
                } else if (a < edit_->blockCount()) {
                    cur = QTextCursor(edit_->document()->findBlockByNumber(a));
                    // Inserting the line and a newline at the start of block a pushes the old
                    // block a down one place.
                    cur.insertText(q(c.lines[a]) + "\n");
                } else {
                    // An index equal to the block count is an append after the last block.
                    cur.movePosition(QTextCursor::End);
                    cur.insertText("\n" + q(c.lines[a]));
                }
                return;
            }
            case Change::TextReplace: {
                QTextBlock b = edit_->document()->findBlockByNumber(a);
                // A block or line that does not exist means the box and the control disagree, so
                // the whole text is set again.
                if (!b.isValid() || a >= static_cast<int>(c.lines.size())) {
                    reset(c);
                    return;
                }
                QTextCursor cur(b);
                cur.select(QTextCursor::BlockUnderCursor);
                cur.movePosition(QTextCursor::StartOfBlock);
                // The selection ends up covering the block's text without its separator, so the
                // line is replaced without merging its neighbours.
                cur.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cur.insertText(q(c.lines[a]));
                return;
            }
            default:
                // Deletions, resets and any other change show the whole text again.
                reset(c);
        }
    }

    class FocusOut : public QObject {
    public:
        FocusOut(QPlainTextEdit* e, int panel, int ctrl) : QObject(e), edit_(e), panel_(panel), ctrl_(ctrl) {}

    protected:
        bool eventFilter(QObject*, QEvent* ev) override {
            // The document's modified flag is cleared before the text is sent, so a later
            // focus-out without edits sends nothing. The result of userSetText is not checked.
            if (ev->type() == QEvent::FocusOut && edit_->document()->isModified()) {
                edit_->document()->setModified(false);
                detail::userSetText(panel_, ctrl_, edit_->toPlainText().toStdString());
            }
            // Returning false lets the focus-out reach the edit as usual.
            return false;
        }

    private:
        QPlainTextEdit* edit_;
        int panel_, ctrl_;
    };

    // This is also true when a single empty line is shown, so such a box counts as showing no
    // lines.
    bool shownEmpty() const { return edit_->document()->isEmpty(); }
    // Changes not shown yet: lines put at the top, lines put at the end,
    // and any other change (the whole text is shown again).
    bool behind_ = false, whole_ = false;
    int atTop_ = 0, atEnd_ = 0;
    // The lines are joined with newlines and no trailing one, so N lines become N blocks. The
    // modified flag is cleared so that the next focus-out does not send this text back.
    void reset(const Control& c) {
        QSignalBlocker block(edit_);
        QString all;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            if (i) all += '\n';
            all += q(c.lines[i]);
        }
        edit_->setPlainText(all);
        edit_->document()->setModified(false);
    }
    QPlainTextEdit* edit_;
};

// ------------------------------------------------------------ label, decoration
class LabelView : public ControlView {
public:
    LabelView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        label_ = new QLabel(parent);
        // Long labels wrap within the control's width instead of being cut.
        label_->setWordWrap(true);
        label_->setAutoFillBackground(true);
        installClickFilter(label_, panel_, ctrl_);
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return label_; }
    void sync(Control& c, Change, int, int, int, int) override {
        syncCommon(c);
        label_->setText(plainText(c.label));
        // The background is filled only for a colour that is neither transparent nor white, so
        // white labels show whatever lies behind them.
        label_->setAutoFillBackground(!isTransparent(c.textBgColor) && c.textBgColor != COLOR_WHITE);
        setTextColors(label_, c, QPalette::WindowText, QPalette::Window);
    }

private:
    QLabel* label_;
};

class DecorationWidget : public QWidget {
public:
    using QWidget::QWidget;
    // The default is a gray frame with no fill.
    int frame = COLOR_GRAY, fill = COLOR_TRANSPARENT;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!isTransparent(fill)) p.fillRect(rect(), toQColor(fill));
        if (!isTransparent(frame)) {
            p.setPen(toQColor(frame));
            // The rectangle is shrunk by one pixel on the right and bottom so that the one-pixel
            // pen stays inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

class DecorationView : public ControlView {
public:
    DecorationView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        w_ = new DecorationWidget(parent);
        // Decorations let mouse events through and sit below their sibling widgets, so the
        // controls drawn over them still get their clicks.
        w_->setAttribute(Qt::WA_TransparentForMouseEvents);
        w_->lower();
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return w_; }
    void sync(Control& c, Change, int, int, int, int) override {
        syncCommon(c);
        w_->frame = c.frameColor;
        w_->fill = c.textBgColor;
        w_->update();
    }

private:
    DecorationWidget* w_;
};

// ------------------------------------------------------------ toggle, LED, button
class ToggleView : public ControlView {
public:
    ToggleView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        box_ = new QCheckBox(parent);
        installClickFilter(box_, panel_, ctrl_);
        const int panel = panel_, ctrl = ctrl_;
        // clicked comes only from the user, not from setChecked, so syncs do not echo back. The
        // value sent is 1 or 0.
        QObject::connect(box_, &QCheckBox::clicked, box_, [panel, ctrl](bool on) {
            detail::userSetNumeric(panel, ctrl, on ? 1.0 : 0.0);
        });
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return box_; }
    void sync(Control& c, Change, int, int, int, int) override {
        syncCommon(c);
        QSignalBlocker block(box_);
        box_->setText(accelText(c.label));
        box_->setChecked(c.value.i != 0);
        // An indicator ignores the mouse, so the user cannot change it.
        box_->setAttribute(Qt::WA_TransparentForMouseEvents, c.mode == CTRL_INDICATOR);
        setTextColors(box_, c, QPalette::WindowText, QPalette::Base);
    }

private:
    QCheckBox* box_;
};

class LedWidget : public QWidget {
public:
    using QWidget::QWidget;
    int color = COLOR_GRAY;
    QString text;
    int panel = 0, ctrl = 0;

protected:
    // A hot LED is a push area: releasing the left button over it commits.
    // (The press is taken so that the release comes here.)
    void mousePressEvent(QMouseEvent* ev) override { ev->accept(); }
    void mouseReleaseEvent(QMouseEvent* ev) override {
        // Only a left-button release inside the LED counts, so a press dragged off the LED is
        // cancelled.
        if (ev->button() != Qt::LeftButton || !rect().contains(ev->position().toPoint())) return;
        detail::Panel* p;
        detail::Control* c;
        if (detail::lookup(panel, ctrl, p, c) != UI_OK) return;
        // A commit is sent only for a hot control when neither the control nor its panel is
        // dimmed.
        if (c->mode == CTRL_HOT && !c->dimmed && !p->dimmed) detail::dispatchEvent(*p, *c, EVENT_COMMIT);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The diameter is the smaller side less 2 pixels, but never less than 4. For example, a 60
        // by 16 widget gets d = 14 at x 1, y 1, with its text starting at x 20.
        const int d = std::max(4, std::min(width(), height()) - 2);
        p.setBrush(toQColor(color));
        p.setPen(Qt::darkGray);
        p.drawEllipse(1, (height() - d) / 2, d, d);
        if (!text.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(d + 6, 0, width() - d - 6, height()), Qt::AlignVCenter, text);
        }
    }
};

class LedView : public ControlView {
public:
    LedView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        led_ = new LedWidget(parent);
        led_->panel = panel_;
        led_->ctrl = ctrl_;
        installClickFilter(led_, panel_, ctrl_);
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return led_; }
    void sync(Control& c, Change, int, int, int, int) override {
        syncCommon(c);
        // Any nonzero value shows the on colour.
        led_->color = c.value.i ? c.onColor : c.offColor;
        led_->text = plainText(c.label);
        led_->update();
    }

private:
    LedWidget* led_;
};

class ButtonView : public ControlView {
public:
    ButtonView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        button_ = new QPushButton(parent);
        installClickFilter(button_, panel_, ctrl_);
        const int panel = panel_, ctrl = ctrl_;
        QObject::connect(button_, &QPushButton::clicked, button_, [panel, ctrl]() {
            detail::Panel* p;
            detail::Control* c;
            if (detail::lookup(panel, ctrl, p, c) != UI_OK) return;
            // Dimmed buttons and indicators are disabled by sync and so send no clicks. Only a hot
            // control commits.
            if (c->mode == CTRL_HOT) detail::dispatchEvent(*p, *c, EVENT_COMMIT);
        });
        sync(c, Change::Attr, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return button_; }
    void sync(Control& c, Change what, int, int, int, int) override {
        syncCommon(c);
        button_->setText(accelText(c.label));
        button_->setEnabled(!c.dimmed && c.mode != CTRL_INDICATOR);
        // the label colour (ATTR_LABEL_COLOR) draws the text of an enabled
        // button; a dimmed one keeps the style's disabled text
        QPalette pal = button_->palette();
        // Only the Active and Inactive groups are changed, so the Disabled group keeps the style's
        // text.
        pal.setColor(QPalette::Active, QPalette::ButtonText, toQColor(c.labelColor));
        pal.setColor(QPalette::Inactive, QPalette::ButtonText, toQColor(c.labelColor));
        button_->setPalette(pal);
        QFont f = button_->font();
        f.setBold(c.bold);
        button_->setFont(f);
        if (what == Change::ActiveCtrl) button_->setFocus();
    }

private:
    QPushButton* button_;
};

// ------------------------------------------------------------ ring, list box
class RingView : public ControlView {
public:
    RingView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        combo_ = new QComboBox(parent);
        makeCaption(c, parent);
        installClickFilter(combo_, panel_, ctrl_);
        const int panel = panel_, ctrl = ctrl_;
        // activated comes only from the user's choice, not from setCurrentIndex.
        QObject::connect(combo_, &QComboBox::activated, combo_,
                         [panel, ctrl](int index) { detail::userSetListIndex(panel, ctrl, index); });
        // The first sync runs as an item change, so the list is filled.
        sync(c, Change::Items, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return combo_; }
    void sync(Control& c, Change what, int, int, int, int) override {
        QSignalBlocker block(combo_);
        if (what == Change::Items || what == Change::Attr || what == Change::Geometry) {
            syncCommon(c);
            if (what == Change::Items) {
                combo_->clear();
                for (const auto& it : c.items) combo_->addItem(plainText(it.label));
            }
            combo_->setAttribute(Qt::WA_TransparentForMouseEvents, c.mode == CTRL_INDICATOR);
        }
        // The current index is set on every sync, with signals blocked.
        combo_->setCurrentIndex(c.index);
    }

private:
    QComboBox* combo_;
};

class ListBoxView : public ControlView {
public:
    ListBoxView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        list_ = new QListWidget(parent);
        makeCaption(c, parent);
        installClickFilter(list_->viewport(), panel_, ctrl_);
        const int panel = panel_, ctrl = ctrl_;
        QListWidget* l = list_;
        QObject::connect(list_, &QListWidget::currentRowChanged, list_,
                         [panel, ctrl](int row) {
                             // A row of -1, which the list reports when it is cleared or loses its
                             // current item, is not sent.
                             if (row >= 0) detail::userSetListIndex(panel, ctrl, row);
                         });
        // itemChanged fires for any change to an item's data. Syncs run with signals blocked, so
        // only the user's check changes arrive here.
        QObject::connect(list_, &QListWidget::itemChanged, list_, [panel, ctrl, l](QListWidgetItem* it) {
            detail::userCheckListItem(panel, ctrl, l->row(it), it->checkState() == Qt::Checked);
        });
        sync(c, Change::Items, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return list_; }
    void sync(Control& c, Change what, int a, int, int, int) override {
        QSignalBlocker block(list_);
        if (what == Change::Items || what == Change::Attr || what == Change::Geometry) {
            syncCommon(c);
            if (what == Change::Items) {
                list_->clear();
                for (const auto& it : c.items) {
                    auto* item = new QListWidgetItem(plainText(it.label), list_);
                    if (c.checkmarks) {
                        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                        item->setCheckState(it.checked ? Qt::Checked : Qt::Unchecked);
                    }
                }
            }
            list_->setAttribute(Qt::WA_TransparentForMouseEvents, c.mode == CTRL_INDICATOR);
        }
        // A check change is applied only for an index that both the list and the control have. For
        // any other index the item's mark is left as it was.
        if (what == Change::ListCheck && a >= 0 && a < list_->count() && a < static_cast<int>(c.items.size()))
            list_->item(a)->setCheckState(c.items[a].checked ? Qt::Checked : Qt::Unchecked);
        list_->setCurrentRow(c.index);
    }

private:
    QListWidget* list_;
};

// ------------------------------------------------------------ timer
class TimerView : public ControlView {
public:
    TimerView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        // The timer is a child of the panel's widget, so it is deleted with it. The view has no
        // widget of its own.
        timer_ = new QTimer(parent);
        const int panel = panel_, ctrl = ctrl_;
        QObject::connect(timer_, &QTimer::timeout, timer_, [panel, ctrl]() {
            detail::Panel* p;
            detail::Control* c;
            // A tick is sent only if the control is enabled when the timeout arrives.
            if (detail::lookup(panel, ctrl, p, c) == UI_OK && c->enabled)
                detail::dispatchEvent(*p, *c, EVENT_TIMER_TICK);
        });
        sync(c, Change::Timer, 0, 0, 0, 0);
    }
    QWidget* widget() const override { return nullptr; }
    void sync(Control& c, Change, int, int, int, int) override {
        // Seconds become milliseconds, rounded, with a minimum of 1. For example, 0.25 gives 250,
        // and 0.0004 would round to 0 and becomes 1.
        timer_->setInterval(std::max(1, static_cast<int>(c.interval * 1000.0 + 0.5)));
        // The timer is started only when it is not already running.
        if (c.enabled && !timer_->isActive()) timer_->start();
        if (!c.enabled) timer_->stop();
    }

private:
    QTimer* timer_;
};

}  // namespace

std::unique_ptr<ControlView> makeSimpleView(Panel& p, Control& c, QWidget* parent) {
    switch (c.kind) {
        case KIND_NUMERIC:
        case KIND_STRING: return std::make_unique<LineView>(p, c, parent);
        case KIND_TEXTBOX: return std::make_unique<TextBoxView>(p, c, parent);
        case KIND_LABEL: return std::make_unique<LabelView>(p, c, parent);
        case KIND_TOGGLE: return std::make_unique<ToggleView>(p, c, parent);
        case KIND_LED: return std::make_unique<LedView>(p, c, parent);
        case KIND_RING: return std::make_unique<RingView>(p, c, parent);
        case KIND_LISTBOX: return std::make_unique<ListBoxView>(p, c, parent);
        case KIND_BUTTON: return std::make_unique<ButtonView>(p, c, parent);
        case KIND_TIMER: return std::make_unique<TimerView>(p, c, parent);
        // Any kind not listed here is shown as a decoration.
        default: return std::make_unique<DecorationView>(p, c, parent);
    }
}

}  // namespace ivale::ui::qt
