#pragma once

// The one codec of every text a device stores (program and provider names, network names, channel
// list names...): the platform's 8-bit code page, GB18030 unless the settings name another one
// (SettingsStore::deviceTextCodec). ASCII passes unchanged.
//
// Decoding never loses a byte: a byte that is not part of a valid character of the code page is
// shown as one stand-in character (U+DC80 + byte) that encoding turns back into that byte, so a
// text the operator did not change encodes to the bytes it was read from. Encoding cuts a text to
// its field at a character boundary, never inside a character, and refuses a character the code
// page cannot hold with a message that names it.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace orvik {

// The bytes of an encoded text (at most the field's size, no terminator or padding) and how the
// encoding went.
struct DeviceTextBytes {
    QByteArray bytes;
    bool cut = false; // the text was longer than its field; `bytes` hold its first whole characters
    QString error;    // a character the code page cannot hold; `bytes` are empty then
    bool ok() const { return error.isEmpty(); }
    // What to tell the operator: the error, or that the text was cut; empty when neither.
    QString message() const;
};

class DeviceTextCodec {
public:
    // A codec of the code page `name` (an iconv name such as "GB18030"). A name the system does not
    // know makes a codec that passes ASCII only (see isAvailable).
    explicit DeviceTextCodec(const QString &name);

    QString name() const { return m_name; }
    bool isAvailable() const { return m_available; }

    // The text of a field: its bytes up to the first NUL (all of them without one).
    QString decode(QByteArrayView field) const;
    // The text's bytes for a field of `fieldSize` bytes.
    DeviceTextBytes encode(const QString &text, qsizetype fieldSize) const;
    // The same for a text shown from `original`: when the text is still what `original` decodes to,
    // `original` comes back unchanged (whatever follows its NUL included).
    DeviceTextBytes encode(const QString &text, qsizetype fieldSize, QByteArrayView original) const;

private:
    QString m_name;
    bool m_available = false;
};

// The program's codec, made from the settings on first use.
DeviceTextCodec ProgramDeviceTextCodec();
// Replaces the program's codec (after the setting changed, and in tests).
void SetProgramDeviceTextCodec(const QString &name);

// The program codec's operations, under the names the panels use.
QString DecodeDeviceText(QByteArrayView field);
DeviceTextBytes EncodeDeviceText(const QString &text, qsizetype fieldSize);
DeviceTextBytes EncodeDeviceText(const QString &text, qsizetype fieldSize, QByteArrayView original);

} // namespace orvik
