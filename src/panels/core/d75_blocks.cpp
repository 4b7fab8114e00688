/*
 * Maps the 92-byte D75 block to named control rows and carries ten of its settings between the
 * block and an INI file. One table gives each control its place in the block; a second ties each
 * settings key to a control, so saving and loading walk the same keys and use the same offsets.
 * Saving turns field values into text. Loading checks each text in a helper that throws on a bad
 * one, and writes into a copy, so a refused file leaves the caller's block as it was.
 */
#include "panels/core/d75_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include <array>

namespace orvik::panels {

namespace {

constexpr TTextValue kD75PowerSettings[] = {
    {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8},
};

// The leading blanks belong to the item's text. The block and the settings file carry only the
// number, such as 256.
constexpr TTextValue kD75DataRates[] = {
    {"  256Kbps", 256}, {"  512Kbps", 512}, {"1024Kbps", 1024}, {"2048Kbps", 2048}, {"4096Kbps", 4096},
};

// The channel number written in binary-coded decimal.
constexpr TTextValue kD75ReferenceChannels[] = {
    {"24", 0x24}, {"25", 0x25}, {"26", 0x26}, {"27", 0x27}, {"28", 0x28}, {"29", 0x29}, {"30", 0x30},
    {"31", 0x31}, {"32", 0x32}, {"33", 0x33}, {"34", 0x34}, {"35", 0x35}, {"36", 0x36},
};

// Each row gives a control name, byte offset and width, and the rows cover bytes 0 to 83 without a
// gap: edtStreng takes 8 and 9, edtQuality 10 and 11. The names double as lookup keys for
// kD75Keys, so a control renamed here must be renamed there too.
constexpr TFieldRow kD75Rows[] = {
    HexRow("edtPMTPID", 0, 4),
    ChoiceRow("cbPowSet", 4, 4, kD75PowerSettings).Signed(),
    WholeRow("edtStreng", 8, 2).ReadOnly(),
    WholeRow("edtQuality", 10, 2).ReadOnly(),
    IpRow("pnlipaddr", 12),
    IpRow("pnlipmask", 16),
    IpRow("pnlipgateaddr", 20),
    FlagRow("chkuserServiceCtrl", 24, 4),
    ChoiceRow("cbbandRateCtrl", 28, 4, kD75DataRates).Signed(),
    WholeRow("edtrx_frames", 32, 4).ReadOnly(),
    WholeRow("edttx_frames", 36, 4).ReadOnly(),
    WholeRow("edtrx_octets", 40, 4).ReadOnly(),
    WholeRow("edttx_octets", 44, 4).ReadOnly(),
    WholeRow("edtrx_error_frames", 48, 4).ReadOnly(),
    WholeRow("edttx_error_frames", 52, 4).ReadOnly(),
    WholeRow("edtrx_error_octets", 56, 4).ReadOnly(),
    WholeRow("edttx_error_octets", 60, 4).ReadOnly(),
    FlagRow("chkclearCnt", 64, 4),
    ChoiceRow("cbTxRefch", 68, 4, kD75ReferenceChannels).Signed(),
    WholeRow("edtTxRefdata", 72, 4).ReadOnly(),
    ChoiceRow("cbRxRefch", 76, 4, kD75ReferenceChannels).Signed(),
    WholeRow("edtRxRefdata", 80, 4).ReadOnly(),
};

// The settings file's keys, in the order they are written, with the control of each.
enum class D75KeyKind { Pid, Number, Flag, Address };

struct D75Key
{
    const char *key;
    // Must match a row name in kD75Rows exactly, because the row is looked up by this text.
    const char *control;
    // Chooses both the text form used when saving and the checks made when loading.
    D75KeyKind kind;
};

// Loading checks the keys in this order too, so the first bad entry decides which message is
// shown. Note that refch0 belongs to the Tx control and refch1 to the Rx one.
constexpr std::array kD75Keys{
    D75Key{"pid", "edtPMTPID", D75KeyKind::Pid},
    D75Key{"powSet", "cbPowSet", D75KeyKind::Number},
    D75Key{"refch0", "cbTxRefch", D75KeyKind::Number},
    D75Key{"refch1", "cbRxRefch", D75KeyKind::Number},
    D75Key{"bandRateCtrl", "cbbandRateCtrl", D75KeyKind::Number},
    D75Key{"userServiceCtrl", "chkuserServiceCtrl", D75KeyKind::Flag},
    D75Key{"clearCnt", "chkclearCnt", D75KeyKind::Flag},
    D75Key{"ipaddr", "pnlipaddr", D75KeyKind::Address},
    D75Key{"ipmask", "pnlipmask", D75KeyKind::Address},
    D75Key{"ipgateaddr", "pnlipgateaddr", D75KeyKind::Address},
};

const QString kD75Section = QStringLiteral("Params");

// The lookup result is dereferenced directly, so the control must name a row of kD75Layout; the
// controls in kD75Keys do.
const TFieldRow &d75Row(const char *control)
{
    return *FindRow(kD75Layout, QString::fromLatin1(control));
}

// The value a key's text gives its row; raises ConversionError with the message to show. A choice
// value no row holds passes only when it is the value the block loaded into holds (as read from the
// unit, and so as a file saved from it holds it).
std::int64_t d75KeyValue(const D75Key &key, const TFieldRow &row, const QVariant &stored, std::int64_t held)
{
    const QString name = QString::fromLatin1(key.key);
    // A missing key gives an empty text here, so the cases that treat a missing key differently
    // from an empty one test `stored` instead.
    const QString text = stored.toString().trimmed();
    switch (key.kind) {
    case D75KeyKind::Pid:
        if (text.isEmpty())
            throw ConversionError(QStringLiteral("The file holds no PID (key %1)").arg(name));
        // The converter's own error is replaced by one that names the settings key, which is what
        // the user can find in the file.
        try {
            return FieldValueFromText(row, text);
        } catch (const ConversionError &) {
            throw ConversionError(QStringLiteral("'%1' is not a hexadecimal PID (key %2)").arg(text, name));
        }
    case D75KeyKind::Address: {
        if (!stored.isValid())
            return 0; // a missing address is 0.0.0.0
        try {
            return FieldValueFromText(row, text);
        } catch (const ConversionError &) {
            throw ConversionError(QStringLiteral("'%1' is not a dotted IPv4 address (key %2)").arg(text, name));
        }
    }
    case D75KeyKind::Number:
    case D75KeyKind::Flag: {
        std::int64_t value = 0; // a missing number is 0
        // The default still has to pass the check below: a missing powSet becomes 0, which is not
        // among 1 to 8, so the file is refused unless the block already holds 0.
        if (stored.isValid()) {
            const auto number = TryStrToInt(text);
            if (!number)
                throw ConversionError(QStringLiteral("'%1' is not a whole number (key %2)").arg(text, name));
            value = *number;
        }
        // `held` counts for numbers only; a flag must be 0 or 1 whatever the block holds. With 9
        // in the block's power field, a file saying 9 loads, while the same file is refused for a
        // block holding 3.
        const bool allowed = key.kind == D75KeyKind::Flag ? (value == 0 || value == 1)
                                                            : FieldValueAllowed(row, value) || value == held;
        if (!allowed)
            throw ConversionError(QStringLiteral("%1 is not a value of %2").arg(QString::number(value), name));
        return value;
    }
    }
    // Reached only by a kind outside the four enumerators, since each case above returns or
    // throws.
    return 0;
}

} // namespace

const TBlockLayout kD75Layout{"D75 parameters", kD75BlockSize, kD75Rows, SetStart::LastRead};

TBlockRequests D75Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x75\x01", 3);
    requests.writeHeader = QByteArray("\x47\x75\x02", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = true;
    return requests;
}

QString SaveD75SettingsFile(const QString &path, const QByteArray &block)
{
    // The row offsets are valid only for a full block, so an empty or short one is turned away
    // before a field is read.
    if (block.size() != kD75BlockSize)
        return QStringLiteral("No settings to save");
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size()));
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kD75Section);
    for (const D75Key &key : kD75Keys) {
        const TFieldRow &row = d75Row(key.control);
        const std::int64_t value = ReadFieldValue(bytes, row);
        // pid and the addresses as the controls show them; the numbers in decimal.
        const QString text = key.kind == D75KeyKind::Pid || key.kind == D75KeyKind::Address
                                 ? FieldText(row, value)
                                 : QString::number(value);
        ini.setValue(QString::fromLatin1(key.key), text);
    }
    ini.endGroup();
    // Forces the write now. Left to the destructor, it would happen after the status check, and a
    // failed write would be reported as success.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("Cannot write the file %1").arg(path);
    return {};
}

TD75SettingsLoad LoadD75SettingsFile(const QString &path, const QByteArray &kept)
{
    TD75SettingsLoad result;
    const QFileInfo info(path);
    // QSettings opens a missing file as an empty one without an error, so its absence has to be
    // found here to give the right message.
    if (!info.isFile() || !info.isReadable()) {
        result.message = QStringLiteral("Cannot open the file %1").arg(path);
        return result;
    }
    if (kept.size() != kD75BlockSize) {
        result.message = QStringLiteral("No block to load the settings into");
        return result;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        result.message = QStringLiteral("%1 is not a settings file").arg(path);
        return result;
    }
    QByteArray block = kept;
    // The non-const data() detaches `block` from `kept`, with which it shares its bytes after the
    // copy, so writes through the span do not reach the caller's array.
    const auto bytes = std::span(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size()));
    ini.beginGroup(kD75Section);
    try {
        for (const D75Key &key : kD75Keys) {
            const TFieldRow &row = d75Row(key.control);
            // Read before the row is overwritten. No two keys share a row, so this is still the
            // value from `kept`.
            const std::int64_t held = ReadFieldValue(bytes, row);
            WriteFieldValue(bytes, row, d75KeyValue(key, row, ini.value(QString::fromLatin1(key.key)), held));
        }
    } catch (const ConversionError &error) {
        // Rows before the bad key are already written into `block`, but it is dropped here and the
        // result's own block stays empty.
        result.message = error.message();
        return result;
    }
    result.ok = true;
    result.block = block;
    return result;
}

} // namespace orvik::panels
