#pragma once

// Reads the typed fields of an editor dialog before anything is committed. Each read either yields
// the value or records why the text was refused; the first refusal sticks, so a dialog reads all
// its fields and then makes one check before it writes its record.

#include <QtCore/QString>

#include <cstdint>

namespace orvik {

class FieldCheck {
public:
    // A hexadecimal text ("1F", "0x1F"; empty reads as 0) from 0 to `maximum`.
    quint32 hex(const QString &text, quint32 maximum, const QString &label);
    // A decimal whole number from `minimum` to `maximum`; an empty text is refused.
    qint64 dec(const QString &text, qint64 minimum, qint64 maximum, const QString &label);

    // Records a refusal of the caller's own (the first one sticks).
    void refuse(const QString &message);

    bool ok() const { return m_error.isEmpty(); }
    // The first refusal, ready for a message box; empty while every field was read.
    const QString &error() const { return m_error; }

private:
    QString m_error;
};

} // namespace orvik
