/*
 * Repairs number edits when they lose focus. A filter object owned by the edit catches the
 * focus-out event and calls the bound handler, which reads the text and writes the repaired text
 * back. Decimal text goes through ClampDecimalText; hexadecimal text is converted and compared
 * here.
 */
#include "toolbox/widgets/edit_clamps.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/hex_text.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {

class EditExitFilter : public QObject
{
public:
    EditExitFilter(QLineEdit *edit, std::function<void(QLineEdit *)> handler)
        : QObject(edit)
        , m_edit(edit)
        , m_handler(std::move(handler))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A context menu opening over the edit is not leaving it.
        if (watched == m_edit && event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            m_handler(m_edit);
        // False lets the edit go on to handle the event itself; the handler has already run by
        // then.
        return false;
    }

private:
    QLineEdit *m_edit;
    std::function<void(QLineEdit *)> m_handler;
};

// The edit's text as hexadecimal; nothing when it does not convert.
std::optional<int> readHexText(const QString &text)
{
    try {
        return HexTextToInt(text);
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

QString clampHex4(int value)
{
    // Padding never cuts: 0x1A gives 001A, while a value above 0xFFFF keeps all its digits.
    return QString::number(static_cast<uint>(value), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

void BindEditExit(QLineEdit *edit, std::function<void(QLineEdit *)> handler)
{
    // The edit, as parent, deletes the filter. Binding twice adds a second filter, so both
    // handlers run.
    new EditExitFilter(edit, std::move(handler));
}

void ClampFloatEdit(QLineEdit *edit, double minimum, double maximum, double step)
{
    edit->setText(ClampDecimalText(edit->text(), minimum, maximum, step));
}

void ClampHexEdit(QLineEdit *edit, int minimum, int maximum)
{
    const std::optional<int> value = readHexText(edit->text());
    if (!value || *value < minimum)
        edit->setText(clampHex4(minimum));
    else if (*value > maximum)
        edit->setText(clampHex4(maximum));
}

void ExitPortRange(QLineEdit *edit)
{
    ClampFloatEdit(edit, 0, 65535, 1);
}

} // namespace orvik
