#pragma once

#include "toolbox/tables/decimal_text.h"
#include "toolbox/tables/lamp_colour.h"
#include "toolbox/tables/text_value.h"
#include "toolbox/tables/value_limits.h"
#include "toolbox/transport/block_fields.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>
#include <span>

// Declared field rows of device blocks. A panel lists each field of a block once, as a row: the
// object name of the control that shows it, where it lies in the block (offset, width, byte order,
// sign) and how it is shown and typed (its kind). The core half here converts between block bytes,
// field values and control texts; the binder (toolbox/widgets/block_binder.h) finds the controls
// and fills them.
//
//   constexpr TFieldRow kRows[] = {
//       WholeRow("edtIF_freq", 0, 4).Caption("IF Frequency"),
//       DecimalRow("edtRf", 21, 1, 1).Limits({0, 16, 0.5}).Caption("RF Attenuation").Unit("db"),
//       ChoiceRow("cbDVB_T_GI", 14, 1, kGuardIntervals).Caption("Guard Interval"),
//       FlagRow("chkModu_On", 12, 1).Caption("Modu On"),
//   };

namespace orvik {

enum class FieldKind {
    Choice,  // a list (combo, list, radio group) whose items carry the TTextValue table's values
    Decimal, // a decimal edit: value = typed number x 10^scale, exactly
    Whole,   // a whole-number edit (or label), shown in decimal
    Hex,     // a hexadecimal edit, upper case, no prefix
    Flag,    // a check box: on value when checked, off value when not
    IPv4,    // an IP edit (TIPEdit): host-order address, first octet in the top byte
    Lamp,    // a round lamp (TYesNoShape), coloured by the value; never collected
};

enum class FieldSign { Unsigned, Signed };

struct TFieldRow
{
    const char *control = nullptr; // object name of the control
    int offset = 0;                // first byte in the block
    int width = 1;                 // 1, 2 or 4 bytes
    WireOrder order = WireOrder::LittleEndian;
    FieldSign sign = FieldSign::Unsigned;
    FieldKind kind = FieldKind::Whole;
    bool readOnly = false;         // shown, never collected: its bytes go back as read
    bool sharesBytes = false;      // declared to overlap another row's bytes
    const char *caption = nullptr; // optional caption (laid out beside the control)
    const char *unit = nullptr;    // optional unit label ("MHz", "db")

    // Choice: the rows of the list, in display order.
    TextValueTable choices{};
    // Decimal: the scale of the unit (value = typed x 10^scale), what happens to finer digits, and
    // how many decimals are shown (-1: the shortest exact form; 6 shows 473 MHz as "473.000000").
    int scale = 0;
    FinerDigits finer = FinerDigits::Drop;
    int fixedDecimals = -1;
    // Decimal, Whole, Hex: the exit clamp of the edit (in the typed unit), checked on load as well.
    bool hasLimits = false;
    TValueLimits limits{0, 0, 0};
    bool portEdit = false; // Whole: the edit is a port edit (ExitPortRange)
    // Hex: at least this many digits are shown.
    int hexDigits = 1;
    // Flag: the values of the two states. Lamp: the value that lights `lampOn`; any other value
    // shows `lampOther`.
    std::int64_t onValue = 1;
    std::int64_t offValue = 0;
    // Flag: shown checked only for the on value (every other value shows unchecked and is
    // collected as the off value); without it every value but the off value shows checked.
    bool onlyOnValue = false;
    // Choice: the device's "none selected" (NoneSelectedValue) is a value of the field: a table
    // check takes it. (Every choice shows a value no row holds as no row, and collects it as read.)
    bool noneWhenAbsent = false;
    LampColour lampOn = LampColour::Red;
    LampColour lampOther = LampColour::Silver;

    // Modifiers, for row tables written as constants.
    constexpr TFieldRow Signed() const { auto r = *this; r.sign = FieldSign::Signed; return r; }
    constexpr TFieldRow BigEndian() const { auto r = *this; r.order = WireOrder::BigEndian; return r; }
    constexpr TFieldRow ReadOnly() const { auto r = *this; r.readOnly = true; return r; }
    constexpr TFieldRow SharesBytes() const { auto r = *this; r.sharesBytes = true; return r; }
    constexpr TFieldRow Caption(const char *text) const { auto r = *this; r.caption = text; return r; }
    constexpr TFieldRow Unit(const char *text) const { auto r = *this; r.unit = text; return r; }
    constexpr TFieldRow Limits(TValueLimits l) const { auto r = *this; r.hasLimits = true; r.limits = l; return r; }
    constexpr TFieldRow Port() const { auto r = Limits(kPortLimits); r.portEdit = true; return r; }
    constexpr TFieldRow Finer(FinerDigits f) const { auto r = *this; r.finer = f; return r; }
    constexpr TFieldRow Fixed(int decimals) const { auto r = *this; r.fixedDecimals = decimals; return r; }
    constexpr TFieldRow Digits(int hex) const { auto r = *this; r.hexDigits = hex; return r; }
    constexpr TFieldRow OnOff(std::int64_t on, std::int64_t off) const
    {
        auto r = *this;
        r.onValue = on;
        r.offValue = off;
        return r;
    }
    constexpr TFieldRow OnlyOnValue() const { auto r = *this; r.onlyOnValue = true; return r; }
    constexpr TFieldRow NoneWhenAbsent() const { auto r = *this; r.noneWhenAbsent = true; return r; }
    // Lamp: `value` shows `on`, every other value `other`.
    constexpr TFieldRow Lights(std::int64_t value, LampColour on, LampColour other) const
    {
        auto r = *this;
        r.onValue = value;
        r.lampOn = on;
        r.lampOther = other;
        return r;
    }
};

// ---- Row makers ----------------------------------------------------------------------------------

constexpr TFieldRow ChoiceRow(const char *control, int offset, int width, TextValueTable choices)
{
    TFieldRow r;
    r.control = control;
    r.offset = offset;
    r.width = width;
    r.kind = FieldKind::Choice;
    r.choices = choices;
    return r;
}

// `scale`: the block holds the typed number x 10^scale (MHz typed, Hz kept: 6).
constexpr TFieldRow DecimalRow(const char *control, int offset, int width, int scale)
{
    TFieldRow r;
    r.control = control;
    r.offset = offset;
    r.width = width;
    r.kind = FieldKind::Decimal;
    r.scale = scale;
    return r;
}

constexpr TFieldRow WholeRow(const char *control, int offset, int width)
{
    TFieldRow r;
    r.control = control;
    r.offset = offset;
    r.width = width;
    r.kind = FieldKind::Whole;
    return r;
}

constexpr TFieldRow HexRow(const char *control, int offset, int width)
{
    TFieldRow r = WholeRow(control, offset, width);
    r.kind = FieldKind::Hex;
    return r;
}

constexpr TFieldRow FlagRow(const char *control, int offset, int width)
{
    TFieldRow r = WholeRow(control, offset, width);
    r.kind = FieldKind::Flag;
    return r;
}

// Always 4 bytes; the byte order says how the address travels (little-endian: 192.168.1.2 is
// 02 01 A8 C0).
constexpr TFieldRow IpRow(const char *control, int offset)
{
    TFieldRow r = WholeRow(control, offset, 4);
    r.kind = FieldKind::IPv4;
    return r;
}

// Read-only by nature. Lit (red) when the value is `value`, silver otherwise, unless Lights says.
constexpr TFieldRow LampRow(const char *control, int offset, int width, std::int64_t value = 1)
{
    TFieldRow r = WholeRow(control, offset, width);
    r.kind = FieldKind::Lamp;
    r.readOnly = true;
    r.onValue = value;
    return r;
}

// ---- Values, bytes and texts ---------------------------------------------------------------------

// Smallest and largest value the field holds (width and sign).
std::int64_t FieldMinimum(const TFieldRow &row);
std::int64_t FieldMaximum(const TFieldRow &row);
bool FieldFits(const TFieldRow &row, std::int64_t value);

// The value of the row's bytes (sign-extended for a signed row). The block must hold the row.
std::int64_t ReadFieldValue(std::span<const std::uint8_t> block, const TFieldRow &row);
// Writes the value into the row's bytes. The value must fit (FieldFits); nothing is ever cut.
void WriteFieldValue(std::span<std::uint8_t> block, const TFieldRow &row, std::int64_t value);

// What a list collects when nothing is selected: all ones of the field (255, 0xFFFF, -1 / 0xFFFFFFFF).
std::int64_t NoneSelectedValue(const TFieldRow &row);
// Flag: whether the value shows the box checked.
constexpr bool FlagShowsOn(const TFieldRow &row, std::int64_t value)
{
    return row.onlyOnValue ? value == row.onValue : value != row.offValue;
}
// A two-state control's value for a Set (a check box, a radio pair): the value read while the control
// shows what that value showed (`readShowsOn`), so a unit's 5 shown as "on" goes back as 5; once the
// operator moved it, its `on` or `off` value.
constexpr std::int64_t TwoStateValue(bool onNow, bool readShowsOn, std::int64_t read, std::int64_t on = 1,
                                     std::int64_t off = 0)
{
    return onNow == readShowsOn ? read : onNow ? on : off;
}
// Choice: the index of the table row of the value (the first row, 0, when none has it).
int ChoiceIndex(const TFieldRow &row, std::int64_t value);

// The text a Decimal, Whole, Hex or IPv4 control shows for the value; a Choice shows its row's
// text (the first row's when the value is absent); a Flag "1" or "0"; a Lamp the value in decimal.
QString FieldText(const TFieldRow &row, std::int64_t value);
// The value of a typed text (Decimal, Whole, Hex, IPv4; a Choice takes a row text). Raises
// ConversionError for text that does not convert and for a value that does not fit the field
// (refused, never cut). Limits are not applied here (see ClampFieldText).
std::int64_t FieldValueFromText(const TFieldRow &row, QStringView text);
// The text repaired as the control's exit clamp repairs it (rows with limits; others unchanged).
QString ClampFieldText(const TFieldRow &row, QStringView text);
// True when the value lies inside the row's table (Choice; NoneWhenAbsent rows also take their
// none value) and limits (rows with limits).
bool FieldValueAllowed(const TFieldRow &row, std::int64_t value);

// The message of a value that does not fit its field: "'300' is out of range (0 to 255)".
QString OutOfRangeMessage(const TFieldRow &row, QStringView text);

// Decimal, Whole, Hex, IPv4: the value whose text is the widest the row's edit must show whole. A
// row with limits: the wider of its limits; else the wider end of a one- or two-byte field; a
// four-byte field's ends are no value a unit shows (a frequency, a rate), so eight digits stand for
// it (99999999 units); an address 255.255.255.255.
std::int64_t WidestFieldValue(const TFieldRow &row);

// Choice tables generated at run time ("0" .. "10" = 0 .. 10): the rows live as long as the program.
TextValueTable NumberedChoices(int first, int last);

} // namespace orvik
