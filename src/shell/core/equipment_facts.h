#pragma once

#include "shell/core/dev_node_record.h"
#include "toolbox/texts/dev_class_info.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik {

struct TDevStatusReply;

// The analog modulator: addressed by a serial (SMC) address instead of an IP address.
inline constexpr int kAnalogModulatorType = 10;
// The type that Add Equipment never adds.
inline constexpr int kNotAddableType = 6;

// The facts of one device node as the Add Equipment and Edit Equipment dialogs collect them.
struct TEquipmentFacts {
    TDevClassInfo devClass;
    QString name;
    QString address;  // dotted IPv4 text, or the analog modulator's serial address
    QString portText; // decimal

    bool operator==(const TEquipmentFacts &) const = default;
};

// How a typed address fared: accepted (with the text the address field then shows) or the
// message the operator is shown.
struct TAddressCheck {
    bool accepted = false;
    QString cleaned; // the text with every character but digits and dots removed; when accepted,
                     // in its plain form (no leading zeros in a part)
    QString message; // empty when accepted
};

// The IPv4 check of the equipment dialogs: characters other than digits and dots are removed;
// exactly three dots, none first or last in the typed text; every part one to three digits, and a
// three-digit part at most 255 ("IP  <256" for the first part, "IP <256" for the second, "IP Address
// Error" otherwise).
TAddressCheck CheckEquipmentIp(const QString &typed);

// The analog modulator's serial address: the text without CR and LF as a decimal number.
enum class SmcAddressCheck { Accepted, OutOfRange, NotANumber };
SmcAddressCheck CheckSmcAddress(const QString &typed);

// The port text of a device node: a decimal number from 0 to 65535; nothing otherwise.
std::optional<int> ParseNodePort(const QString &text);

// The device kind a status reply names, as the "?" button looks it up: the subtype word, or when the
// words at 26, 28 and 30 are all 0 the top three bits of the hardware variant; the type word as
// returned, with 0x48 read as 13, 0x55 as 20 and a byte-swapped 0x90 as 0x90.
struct TDetectedKind {
    std::uint32_t type = 0;
    std::uint16_t subtype = 0;
};
TDetectedKind DetectedKind(const TDevStatusReply &reply);

// The node record the facts make: type and subtype of the kind, name (255 bytes at most), address
// (15 characters at most), port, child count 0. Nothing when a field does not parse: the caller then
// leaves its node as it was. `problem` receives the reason.
std::optional<TDevNodeRecord> MakeDeviceRecord(const TEquipmentFacts &facts, QString *problem = nullptr);

} // namespace orvik
