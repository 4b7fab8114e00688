#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/field_row.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// The DTMB modulator (device type 0x68). Its parameters are one 48-byte block (numbers little-endian)
// read with 'G' 0x68 0x03 and written with 'G' 0x68 0x04; the network settings of its TS input are
// a 20-byte block (addresses and port in network order) read with 0x20 and written with 0x21. The
// DPD task is driven with 0x06 and reported by 0x05; 0x0E applies a recommended mode.

namespace orvik::panels {

inline constexpr int kD68DeviceType = 0x68;
inline constexpr int kD68ParamSize = 48;
inline constexpr int kD68NetSize = 20;
inline constexpr int kD68DpdSize = 108;

// The fields every hardware variant shows.
extern const TBlockLayout kD68ParamLayout;
// The TS input's address, port, IGMP version, local address and MAC.
extern const TBlockLayout kD68NetLayout;

// Fields that only some hardware variants carry (the panel applies them by hand):
// variant 1: RF attenuation in one byte at 5 and the TS input port at 8;
// variant 33 and above: RF attenuation (signed word at 36), TS input port at 40, RF level offset at 44.
extern const TFieldRow kD68RfByteRow;
extern const TFieldRow kD68RfWordRow;
extern const TFieldRow kD68LevelOffsetRow;
inline constexpr int kD68PortByteOffset = 8;
inline constexpr int kD68PortWordOffset = 40;
inline constexpr int kD68RunningStateOffset = 0;
inline constexpr int kD68ClockOffset = 14;

// TS input port lists by variant ("ASI1" 0 ...); the first for variant 1 (and at creation).
extern const TextValueTable kD68PortsAuto;
extern const TextValueTable kD68PortsAsi4;
extern const TextValueTable kD68PortsIp;
// Recommended modes (value = the byte sent with 0x0E).
extern const TextValueTable kD68RecommendedModes;
// The hidden DPD task list.
extern const TextValueTable kD68DpdTasks;

// The variant-only fields a variant carries: none (0, 2 to 32), the byte fields of variant 1 (RF
// attenuation and TS input port; no RF level offset) or the word fields of 33 and above (all three).
enum class D68VariantFields { None, Bytes, Words };
constexpr D68VariantFields D68FieldsOfVariant(unsigned variant)
{
    return variant == 1 ? D68VariantFields::Bytes : variant >= 33 ? D68VariantFields::Words : D68VariantFields::None;
}

// Which port list a variant asks for; nullptr leaves the list as it is (0, 2 to 32).
const TextValueTable *D68PortsForVariant(unsigned variant);
// Variant 49 and above have no DPD check boxes and no IF controls.
constexpr bool D68HidesIfControls(unsigned variant) { return variant >= 49; }

TBlockRequests D68ParamRequests();
TBlockRequests D68NetRequests();

// The DPD status reply (108 bytes after the echoed header).
struct TD68DpdStatus
{
    std::uint32_t progress = 0;
    std::uint8_t state = 0;    // 0 off, 1 updating, 2 hold
    std::uint8_t feedback = 0; // non-zero: a feedback fault
    // The device's text up to the first NUL, at most 99 characters; empty when the field is not
    // text (a control byte, a byte the code page makes no character of): its bytes are not shown.
    QString message;

    static TD68DpdStatus decode(const QByteArray &bytes); // zeros past the end of `bytes`
};
// "OFF", "UPDATE", "HOLD"; empty for any other state.
QString D68DpdStateText(std::uint8_t state);

// A DPD command block: task byte at 4 (0 off, 1 update, 2 hold), cancel byte at 5.
QByteArray D68DpdCommand(std::uint8_t task, bool cancel);

} // namespace orvik::panels
