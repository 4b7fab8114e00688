/*
 * Joins four small line edits into one dotted address entry. Typed text passes through
 * fieldTextEdited into m_fields, and leaveField brings it into the field's range once the focus
 * moves on; SetIP, SetField and Clear work the other way and rewrite both bytes and texts.
 * eventFilter sees key presses and focus losses before the line edits do and turns separators and
 * caret keys into moves between fields. m_writing is up while those setters rewrite the texts, so
 * a call gives one changed signal rather than one per field.
 */
#include "toolbox/widgets/ip_edit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <utility>

namespace orvik {

namespace {

constexpr int kFieldCount = 4;

// Both halves undo FieldRange: 224 to 239 is packed as 0xEFE0, which gives back 0xE0 (224) here
// and 0xEF (239) below.
std::uint8_t rangeMinimum(TFieldRange range) { return static_cast<std::uint8_t>(range & 0xFF); }
std::uint8_t rangeMaximum(TFieldRange range) { return static_cast<std::uint8_t>(range >> 8); }

} // namespace

TIPEdit::TIPEdit(QWidget *parent)
    : QWidget(parent)
{
    m_ranges.fill(FieldRange(0, 255));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // one row, as a line edit keeps
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One pattern for every control: copies share it, so it is compiled once per program.
    static const QRegularExpression kDigits(QStringLiteral("[0-9]{0,3}"));
    const auto *digits = new QRegularExpressionValidator(kDigits, this);
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto *edit = new QLineEdit(this);
        edit->setValidator(digits);
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFrame(false);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, i] { fieldTextEdited(i); });
        // textChanged also fires for setText, so the correction leaveField makes to a typed value
        // is announced here too, while writeFields and Clear mute it and emit changed themselves
        // where it is due.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_writing)
                emit changed();
        });
        layout->addWidget(edit, 1);
        m_edits[static_cast<std::size_t>(i)] = edit;
    }
    // Giving the focus to the control as a whole puts the caret in the first field.
    setFocusProxy(m_edits[0]);
    // The signal covers the whole application, so both ends of a move are tested: going from field
    // 1 to field 2 is inside on both sides and emits nothing.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const bool wasInside = ownsWidget(old);
        const bool isInside = ownsWidget(now);
        if (!wasInside && isInside)
            emit entered();
        else if (wasInside && !isInside)
            emit exited();
    });
    // The stored address (all zero) is shown from the start; making the control is not a change.
    writeFields();
    resize(152, 25);
}

TIPEdit::~TIPEdit()
{
    disconnect(m_focusWatch);
}

quint32 TIPEdit::GetIP() const
{
    quint32 value = 0;
    for (int i = 0; i < kFieldCount; ++i)
        value = value << 8 | GetField(i);
    return value;
}

void TIPEdit::SetIP(quint32 value)
{
    if (value == GetIP())
        return;
    // The shifts are 24, 16, 8 and 0, and the cast keeps the low byte of each result. Ranges are
    // not applied to a value set by code.
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    writeFields();
    emit changed();
}

std::uint8_t TIPEdit::GetField(int index) const
{
    return index >= 0 && index < kFieldCount ? m_fields[static_cast<std::size_t>(index)] : 0;
}

void TIPEdit::SetField(int index, std::uint8_t value)
{
    if (index < 0 || index >= kFieldCount || m_fields[static_cast<std::size_t>(index)] == value)
        return;
    m_fields[static_cast<std::size_t>(index)] = value;
    writeFields();
    emit changed();
}

TFieldRange TIPEdit::GetFieldRange(int index) const
{
    return index >= 0 && index < kFieldCount ? m_ranges[static_cast<std::size_t>(index)] : FieldRange(0, 255);
}

void TIPEdit::SetFieldRange(int index, TFieldRange range)
{
    // The stored byte is left as it is; the new range takes effect when an edited field is next
    // left.
    if (index < 0 || index >= kFieldCount || rangeMaximum(range) < rangeMinimum(range))
        return;
    m_ranges[static_cast<std::size_t>(index)] = range;
}

bool TIPEdit::GetBlank() const
{
    for (const QLineEdit *edit : m_edits) {
        if (!edit->text().isEmpty())
            return false;
    }
    return true;
}

void TIPEdit::Clear()
{
    if (GetBlank())
        return;
    m_writing = true;
    for (QLineEdit *edit : m_edits)
        edit->clear();
    m_writing = false;
    // The bytes are zeroed before the signal, so a listener that calls GetIP already gets 0.
    m_fields.fill(0);
    emit changed();
}

void TIPEdit::SetFieldFocus(int field)
{
    if (field >= 0 && field < kFieldCount)
        focusField(field, false);
}

void TIPEdit::writeFields()
{
    m_writing = true;
    for (int i = 0; i < kFieldCount; ++i)
        m_edits[static_cast<std::size_t>(i)]->setText(QString::number(m_fields[static_cast<std::size_t>(i)]));
    m_writing = false;
}

void TIPEdit::fieldTextEdited(int index)
{
    const auto i = static_cast<std::size_t>(index);
    // Must be set before focusField below: moving the focus runs leaveField for this field at
    // once, and that skips a field not marked as edited.
    m_editedSinceEnter[i] = true;
    QLineEdit *edit = m_edits[i];
    // Three digits can reach 999, so the number is capped before the cast; 300 is stored as 255,
    // where a bare cast would give 44. The field's own range waits for leaveField, since the first
    // digits of a valid number may lie below the minimum.
    m_fields[i] = static_cast<std::uint8_t>(std::min(255, edit->text().toInt()));
    // The caret must stand behind the third digit, so correcting a digit in the middle of a full
    // field does not throw the operator out of it. The last field has nowhere to go.
    if (edit->text().size() == 3 && edit->cursorPosition() == 3 && index + 1 < kFieldCount) {
        focusField(index + 1, false);
        m_justAdvanced = true;
    }
}

void TIPEdit::leaveField(int index)
{
    const auto i = static_cast<std::size_t>(index);
    QLineEdit *edit = m_edits[i];
    // An untouched field is not corrected or reported, and an emptied one stays empty instead of
    // turning into its minimum.
    if (!m_editedSinceEnter[i] || edit->text().isEmpty()) {
        m_editedSinceEnter[i] = false;
        return;
    }
    m_editedSinceEnter[i] = false;
    const int typed = edit->text().toInt();
    // Works from the text and not from m_fields, which was already capped at 255. With the range
    // 224 to 239, a typed 300 becomes 239 and a typed 10 becomes 224.
    const int value = std::clamp(typed, static_cast<int>(rangeMinimum(m_ranges[i])),
                                 static_cast<int>(rangeMaximum(m_ranges[i])));
    m_fields[i] = static_cast<std::uint8_t>(value);
    // The text is compared as well as the number, so 007 is rewritten as 7 although the value is
    // the same. The byte is stored first because setText emits changed.
    if (value != typed || edit->text() != QString::number(value))
        edit->setText(QString::number(value));
    emit fieldChanged(index, m_fields[i]);
}

void TIPEdit::focusField(int index, bool atEnd)
{
    QLineEdit *edit = m_edits[static_cast<std::size_t>(index)];
    edit->setFocus();
    if (atEnd)
        edit->end(false);
    else
        edit->selectAll();
}

int TIPEdit::indexOf(const QObject *field) const
{
    for (int i = 0; i < kFieldCount; ++i) {
        if (m_edits[static_cast<std::size_t>(i)] == field)
            return i;
    }
    return -1;
}

bool TIPEdit::ownsWidget(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

bool TIPEdit::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    // An edit is also unknown here until the constructor has put it in m_edits, so its earlier
    // events pass through.
    if (index < 0)
        return false;
    QLineEdit *edit = m_edits[static_cast<std::size_t>(index)];
    if (event->type() == QEvent::FocusOut) {
        // A popup such as the edit's context menu takes the focus for a moment; the operator has
        // not left the field, so nothing is clamped yet.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            leaveField(index);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // A separator typed right after three digits moved on by themselves is the one the operator
    // meant for that move.
    const bool justAdvanced = std::exchange(m_justAdvanced, false);
    if ((text == QStringLiteral(".") || text == QStringLiteral(" "))) {
        // Typing 192.168 moves on at the 2, and the dot after it must not skip a second field. An
        // empty field is not passed over either. The separator is swallowed in both cases.
        if (!justAdvanced && !edit->text().isEmpty() && index + 1 < kFieldCount)
            focusField(index + 1, false);
        return true;
    }
    // With a selection, backspace has text to delete even when the caret is at the start, so it is
    // left to the line edit.
    if (key->key() == Qt::Key_Backspace && edit->cursorPosition() == 0 && !edit->hasSelectedText() && index > 0) {
        focusField(index - 1, true);
        return true;
    }
    if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0 && index > 0) {
        focusField(index - 1, true);
        return true;
    }
    if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && index + 1 < kFieldCount) {
        focusField(index + 1, false);
        // focusField has selected the whole next field; setting the caret to 0 drops that
        // selection, so the caret walks on as in one continuous text.
        edit->deselect();
        m_edits[static_cast<std::size_t>(index + 1)]->setCursorPosition(0);
        return true;
    }
    return false;
}

} // namespace orvik
