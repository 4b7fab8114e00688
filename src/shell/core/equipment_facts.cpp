/*
 * Checks what an operator typed about a device and turns that, or a device's status reply, into
 * type, address and port values. The functions keep no state and report bad input through what
 * they return. MakeDeviceRecord parses the port itself but hands the address on as given, so an
 * address needs CheckEquipmentIp or CheckSmcAddress beforehand.
 */
#include "shell/core/equipment_facts.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"

#include <QtCore/QStringList>

namespace orvik {

TAddressCheck CheckEquipmentIp(const QString &typed)
{
    TAddressCheck check;
    int dots = 0;
    for (const QChar c : typed) {
        if (c == QLatin1Char('.'))
            ++dots;
        // isDigit also accepts the digits of other scripts, so the range test keeps just 0 to 9.
        if (c.isDigit() && c.unicode() < 0x80)
            check.cleaned += c;
        else if (c == QLatin1Char('.'))
            check.cleaned += c;
    }
    const QString error = Text(TextId::IpAddressError);
    // The dots are judged on the typed text, not the cleaned one: "a.1.2.3" passes here, and its
    // empty first part is caught in the loop below.
    if (dots != 3 || typed.startsWith(QLatin1Char('.')) || typed.endsWith(QLatin1Char('.'))) {
        check.message = error;
        return check;
    }
    const QStringList parts = check.cleaned.split(QLatin1Char('.'));
    for (int k = 0; k < parts.size(); ++k) {
        const QString &part = parts[k];
        if (part.isEmpty() || part.size() > 3) {
            check.message = error;
            return check;
        }
        // Shorter parts need no range test, since two digits reach 99 at most.
        if (part.size() == 3 && part.toInt() > 255) {
            check.message = k == 0 ? QStringLiteral("IP  <256") : k == 1 ? QStringLiteral("IP <256") : error;
            return check;
        }
    }
    // Stored in its plain form: the transport does not take parts with leading zeros.
    check.cleaned = PlainDottedIp(check.cleaned);
    check.accepted = true;
    return check;
}

SmcAddressCheck CheckSmcAddress(const QString &typed)
{
    QString text = typed;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    const std::optional<int> value = TryStrToInt(text);
    if (!value)
        return SmcAddressCheck::NotANumber;
    return *value >= 1 && *value <= 255 ? SmcAddressCheck::Accepted : SmcAddressCheck::OutOfRange;
}

std::optional<int> ParseNodePort(const QString &text)
{
    const std::optional<int> value = TryStrToInt(text.trimmed());
    if (!value || *value < 0 || *value > 65535)
        return std::nullopt;
    return value;
}

TDetectedKind DetectedKind(const TDevStatusReply &reply)
{
    TDetectedKind kind;
    kind.subtype = reply.subtype;
    // A hardware variant of 0x6000, for example, gives subtype 3.
    if (reply.subtype == 0 && reply.word28 == 0 && reply.word30 == 0)
        kind.subtype = static_cast<std::uint16_t>(reply.hardwareVariant >> 13);
    std::uint32_t w = reply.typeCode;
    if (w == 0x48)
        w = 13;
    else if (w == 0x55)
        w = 20;
    // Worked out from the code as returned: 0x9000 becomes 0x0090, as the cast to 16 bits drops
    // what the left shift pushes higher.
    const auto swapped = static_cast<std::uint16_t>((reply.typeCode >> 8) | (reply.typeCode << 8));
    if (swapped == 0x90)
        w = 0x90;
    kind.type = w;
    return kind;
}

std::optional<TDevNodeRecord> MakeDeviceRecord(const TEquipmentFacts &facts, QString *problem)
{
    const std::optional<int> port = ParseNodePort(facts.portText);
    if (!port) {
        if (problem) {
            // Parsed again without the range limit to pick the message: "70000" is a number
            // outside the range, "abc" is no number.
            const std::optional<int> number = TryStrToInt(facts.portText.trimmed());
            *problem = number ? QStringLiteral("The port %1 is not a UDP port (0 to 65535)").arg(*number)
                              : ConversionError::notInteger(facts.portText).message();
        }
        return std::nullopt;
    }
    TDevNodeRecord record;
    record.type = facts.devClass.type;
    record.subtype = facts.devClass.subtype;
    record.childCount = 0;
    record.setName(facts.name);
    record.setIp(facts.address);
    record.port = *port;
    return record;
}

} // namespace orvik
