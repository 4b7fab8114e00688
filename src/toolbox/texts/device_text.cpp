#include "toolbox/texts/device_text.h"

#include "toolbox/settings/settings_store.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <iconv.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace orvik {

namespace {

// Stand-ins for bytes that are no character of the code page: U+DC80 + byte (lone low surrogates,
// which no valid character of an 8-bit code page decodes to).
constexpr char16_t kDeviceTextStandInBase = 0xDC00;

bool isDeviceTextStandIn(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// One iconv conversion descriptor, closed with its owner.
class DeviceTextIconv {
public:
    DeviceTextIconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~DeviceTextIconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    DeviceTextIconv(const DeviceTextIconv &) = delete;
    DeviceTextIconv &operator=(const DeviceTextIconv &) = delete;

    // iconv_open reports failure as (iconv_t)-1, not as a null pointer.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Null buffers put the descriptor back in its initial shift state, so an earlier failed
    // conversion cannot affect the next.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }
    // Converts [in, in + length) completely: the output, or nullopt when iconv refused any of it.
    std::optional<QByteArray> convert(const char *in, size_t length)
    {
        reset();
        // Four output bytes for each input byte plus 16 spare; what is not used is cut off at the
        // end.
        QByteArray out(static_cast<qsizetype>(length * 4 + 16), '\0');
        char *inPtr = const_cast<char *>(in);
        size_t inLeft = length;
        char *outPtr = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        // Flushes what a stateful code page still has to write, such as a closing shift sequence.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.truncate(out.size() - static_cast<qsizetype>(outLeft));
        return out;
    }
    // Converts as much of [in, in + length) as it can; returns how many input bytes it took.
    size_t convertPrefix(const char *in, size_t length, QByteArray &out)
    {
        QByteArray buffer(static_cast<qsizetype>(length * 4 + 16), '\0');
        char *inPtr = const_cast<char *>(in);
        size_t inLeft = length;
        char *outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        // The result is ignored on purpose: on a bad or incomplete sequence iconv stops in front
        // of it, and inLeft then tells how far it came. The output produced so far is kept.
        iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        return length - inLeft;
    }

private:
    iconv_t m_cd;
};

QString deviceTextFromUtf16le(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // Low byte first, two bytes to a unit; an odd last byte would be ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes.at(i))
                                                | static_cast<unsigned char>(bytes.at(i + 1)) << 8)));
    return text;
}

QByteArray deviceTextToUtf16le(QStringView text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray deviceTextByteOf(char16_t standIn)
{
    // U+DCB0 gives back byte 0xB0.
    return QByteArray(1, static_cast<char>(standIn - kDeviceTextStandInBase));
}

// Guards the pointer below, both when it is first filled and when it is replaced.
QMutex g_deviceTextMutex;
std::unique_ptr<DeviceTextCodec> g_deviceTextCodec;

} // namespace

QString DeviceTextBytes::message() const
{
    if (!error.isEmpty())
        return error;
    if (cut)
        return QStringLiteral("The text is longer than its field; only its first %1 bytes are kept.").arg(bytes.size());
    return {};
}

DeviceTextCodec::DeviceTextCodec(const QString &name) : m_name(name)
{
    const QByteArray code = name.toLatin1();
    DeviceTextIconv probe(code.constData(), "UTF-16LE");
    // An empty name counts as unavailable whatever iconv makes of it.
    m_available = !name.isEmpty() && probe.valid();
}

QString DeviceTextCodec::decode(QByteArrayView field) const
{
    const qsizetype nul = field.indexOf('\0');
    const QByteArrayView bytes = nul < 0 ? field : field.first(nul);
    QString text;
    if (!m_available) {
        for (char b : bytes) {
            const auto u = static_cast<unsigned char>(b);
            text.append(u < 0x80 ? QChar(char16_t(u)) : QChar(static_cast<char16_t>(kDeviceTextStandInBase + u)));
        }
        return text;
    }
    // Opened anew for each call, because a descriptor carries conversion state and could not be
    // shared by callers on different threads.
    DeviceTextIconv cd("UTF-16LE", m_name.toLatin1().constData());
    size_t pos = 0;
    const auto size = static_cast<size_t>(bytes.size());
    // Each round takes the longest valid run and then at most one bad byte, so the loop ends.
    // Where FF starts no character, 41 FF 42 becomes "A", U+DCFF, "B".
    while (pos < size) {
        QByteArray out;
        cd.reset();
        const size_t taken = cd.convertPrefix(bytes.data() + pos, size - pos, out);
        text += deviceTextFromUtf16le(out);
        pos += taken;
        if (pos < size) {
            // A byte that starts no valid character (or an incomplete one at the end) stands in for itself.
            text.append(QChar(static_cast<char16_t>(kDeviceTextStandInBase + static_cast<unsigned char>(bytes[qsizetype(pos)]))));
            ++pos;
        }
    }
    return text;
}

DeviceTextBytes DeviceTextCodec::encode(const QString &text, qsizetype fieldSize) const
{
    DeviceTextBytes result;
    std::optional<DeviceTextIconv> cd;
    if (m_available)
        cd.emplace(m_name.toLatin1().constData(), "UTF-16LE");
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text.at(i).unicode();
        // A surrogate pair is handled as one character of two units, so a cut cannot split it; a
        // lone surrogate counts as one unit.
        const qsizetype units = QChar::isHighSurrogate(unit) && i + 1 < text.size()
                                        && QChar::isLowSurrogate(text.at(i + 1).unicode())
                                    ? 2
                                    : 1;
        const QStringView character = QStringView(text).mid(i, units);
        QByteArray bytes;
        if (units == 1 && isDeviceTextStandIn(unit)) {
            bytes = deviceTextByteOf(unit);
        } else if (units == 1 && unit < 0x80) {
            // ASCII bypasses iconv, which lets it through even when the code page is unavailable.
            bytes = QByteArray(1, static_cast<char>(unit));
        } else {
            std::optional<QByteArray> converted;
            if (cd && !(units == 1 && QChar::isSurrogate(unit))) {
                const QByteArray utf16 = deviceTextToUtf16le(character);
                converted = cd->convert(utf16.constData(), static_cast<size_t>(utf16.size()));
            }
            // Empty output counts as a refusal too; otherwise the character would vanish without a
            // message.
            if (!converted || converted->isEmpty()) {
                const char32_t code = units == 2 ? QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()) : unit;
                // An error discards the characters already encoded, so a caller never gets part of
                // a refused text.
                result.bytes.clear();
                result.cut = false;
                result.error = m_available
                    ? QStringLiteral("The character \"%1\" (U+%2) cannot be stored in a device text (code page %3).")
                          .arg(character.toString())
                          .arg(QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, u'0'))
                          .arg(m_name)
                    : QStringLiteral("The device text code page \"%1\" is not available on this system; only ASCII "
                                     "characters can be stored, and \"%2\" is not one.")
                          .arg(m_name, character.toString());
                return result;
            }
            bytes = *converted;
        }
        // Tested before appending: with 3 bytes held and a field of 4, a 2-byte character is left
        // out whole and the result stays at 3 bytes.
        if (result.bytes.size() + bytes.size() > fieldSize) {
            // The rest is encoded with an unlimited field, so that call cannot cut again and the
            // recursion stays one level deep.
            result.cut = true;
            // Characters past the field are not stored, but one the code page cannot hold is still
            // reported: the operator sees every fault of the text at once.
            const DeviceTextBytes rest = encode(text.mid(i), std::numeric_limits<qsizetype>::max());
            if (!rest.ok()) {
                result.bytes.clear();
                result.cut = false;
                result.error = rest.error;
            }
            return result;
        }
        result.bytes += bytes;
        i += units;
    }
    return result;
}

DeviceTextBytes DeviceTextCodec::encode(const QString &text, qsizetype fieldSize, QByteArrayView original) const
{
    // Compares decoded text, not bytes, so an unchanged text is never re-encoded. An original
    // larger than the field takes the normal path, which can cut it.
    if (original.size() <= fieldSize && text == decode(original)) {
        DeviceTextBytes result;
        result.bytes = original.toByteArray();
        return result;
    }
    return encode(text, fieldSize);
}

DeviceTextCodec ProgramDeviceTextCodec()
{
    QMutexLocker lock(&g_deviceTextMutex);
    if (!g_deviceTextCodec) {
        g_deviceTextCodec = std::make_unique<DeviceTextCodec>(SettingsStore::instance().deviceTextCodec());
        if (!g_deviceTextCodec->isAvailable())
            qWarning() << "The device text code page" << g_deviceTextCodec->name()
                       << "is not available; device texts pass ASCII only";
    }
    // The copy is made while the lock is held, so a caller can go on using it after the codec is
    // replaced.
    return *g_deviceTextCodec;
}

void SetProgramDeviceTextCodec(const QString &name)
{
    QMutexLocker lock(&g_deviceTextMutex);
    // Copies handed out earlier keep the old code page; later calls get this one.
    g_deviceTextCodec = std::make_unique<DeviceTextCodec>(name);
}

QString DecodeDeviceText(QByteArrayView field)
{
    return ProgramDeviceTextCodec().decode(field);
}

DeviceTextBytes EncodeDeviceText(const QString &text, qsizetype fieldSize)
{
    return ProgramDeviceTextCodec().encode(text, fieldSize);
}

DeviceTextBytes EncodeDeviceText(const QString &text, qsizetype fieldSize, QByteArrayView original)
{
    return ProgramDeviceTextCodec().encode(text, fieldSize, original);
}

} // namespace orvik
