/*
 * Narrows typing in a line edit through an event filter that turns a key press into one character
 * and asks KeyFilterPasses about it. The filter object is a child of its edit, which is how
 * BindKeyFilter finds it again and changes its kind instead of stacking a second one. Text set
 * from code is not checked.
 */
#include "toolbox/widgets/char_key_filter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {

class CharKeyFilterObject : public QObject
{
public:
    CharKeyFilterObject(QLineEdit *edit, KeyFilterKind kind)
        : QObject(edit)
        , m_kind(kind)
    {
        setObjectName(QStringLiteral("charKeyFilter"));
    }

    void setKind(KeyFilterKind kind) { m_kind = kind; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Copy and paste are matched before the text test: having no printable text, they would
        // otherwise reach the last branch and get past a strict filter.
        const auto *key = static_cast<QKeyEvent *>(event);
        QChar typed;
        if (key->matches(QKeySequence::Copy))
            typed = QChar(kKeyCopy);
        else if (key->matches(QKeySequence::Paste))
            typed = QChar(kKeyPaste);
        else if (key->key() == Qt::Key_Backspace)
            typed = QChar(kKeyBackspace);
        else if (key->text().size() == 1 && key->text().at(0).isPrint())
            typed = key->text().at(0);
        else
            return false;
        // True swallows the key, hence the negation: "g" fails Hex, so the edit never sees it.
        return !KeyFilterPasses(m_kind, typed);
    }

private:
    KeyFilterKind m_kind;
};

} // namespace

bool KeyFilterPasses(KeyFilterKind kind, QChar key)
{
    const char16_t c = key.unicode();
    if (c == kKeyBackspace)
        return true;
    const bool strict = kind == KeyFilterKind::DecimalStrict || kind == KeyFilterKind::AddressStrict
                        || kind == KeyFilterKind::HexStrict;
    if (c == kKeyCopy || c == kKeyPaste)
        return !strict;
    const bool digit = c >= u'0' && c <= u'9';
    switch (kind) {
    case KeyFilterKind::Decimal:
    case KeyFilterKind::DecimalStrict:
        return digit;
    case KeyFilterKind::Address:
    case KeyFilterKind::AddressStrict:
        return digit || c == u'.';
    case KeyFilterKind::Hex:
    case KeyFilterKind::HexStrict:
        return digit || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    }
    // Reached only by a value outside the enumeration.
    return false;
}

void BindKeyFilter(QLineEdit *edit, KeyFilterKind kind)
{
    for (QObject *child : edit->children()) {
        // The class has no Q_OBJECT macro, so qobject_cast could not single it out.
        if (auto *existing = dynamic_cast<CharKeyFilterObject *>(child)) {
            existing->setKind(kind);
            return;
        }
    }
    edit->installEventFilter(new CharKeyFilterObject(edit, kind));
}

} // namespace orvik
