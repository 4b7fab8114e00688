/*
 * Lays out the remultiplexer's parameter blocks and builds or parses the byte strings that carry
 * them. Row tables tie widget names to byte offsets, and the layouts gather them, with a pair of
 * tables where the two outputs differ only in widget names. D89Header starts the requests built
 * here: D89ParameterReads lists those of a Get, and D89SetHeader gives the matching header for
 * writing a block back. The SFN, TOT time and pass-through functions turn plain values into
 * records and back; their parsers return nothing for input too short to hold a record. Nothing
 * here changes shared state.
 */
#include "panels/core/d89_blocks.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/field_row.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

namespace orvik::panels {

namespace {

// Values start at 1, not 0, and are the mode numbers that D89InterleaveTable switches on.
constexpr TTextValue kD89Modes[] = {{"2k(mode 1)", 1}, {"4k(mode 2)", 2}, {"8k(mode 3)", 3}};
constexpr TTextValue kD89GuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD89Modulations[] = {{"DQPSK", 0}, {"QPSK", 1}, {"16QAM", 2}, {"64QAM", 3}};
constexpr TTextValue kD89CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
// One code means a different length in each mode: code 2 reads "8" in mode 1, "4" in mode 2 and
// "2" in mode 3. Only the text changes with the mode, not the set of stored codes.
constexpr TTextValue kD89InterleaveMode1[] = {{"0", 0}, {"4", 1}, {"8", 2}, {"16", 3}};
constexpr TTextValue kD89InterleaveMode2[] = {{"0", 0}, {"2", 1}, {"4", 2}, {"8", 3}};
constexpr TTextValue kD89InterleaveMode3[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"4", 3}};
// An ISDB-T channel has 13 segments. Layer A takes at least one, so its list has no 0; B goes up
// to 12 and C up to 11, which leaves one segment for each layer before them.
constexpr TTextValue kD89SegmentsA[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7},
                                        {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}, {"12", 12}, {"13", 13}};
constexpr TTextValue kD89SegmentsB[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6},
                                        {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}, {"12", 12}};
constexpr TTextValue kD89SegmentsC[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},
                                        {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}};
constexpr TTextValue kD89ReferenceClocks[] = {{"internal", 0}, {"external", 1}};
constexpr TTextValue kD89BackupSettings[] = {{"Backup", 0}, {"Normal", 1}};
constexpr TTextValue kD89Bandwidths[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};
// PAT has a list of its own because it offers no "Off"; the other tables can be switched off with
// the value 255.
constexpr TTextValue kD89PatLayers[] = {{"Auto", 0}, {"Layer A", 1}, {"Layer B", 2}, {"Layer C", 3}};
constexpr TTextValue kD89TableLayers[] = {
    {"Auto", 0}, {"Layer A", 1}, {"Layer B", 2}, {"Layer C", 3}, {"Off", 255}};

// The layer lists are made at run time; their names follow "cb<Layer><What>_out<n>".
#define D89_LAYER_ROWS(layer, letter, segments, out)                                                  \
    ChoiceRow("cbLayer" letter "Segments_out" out, kD89LayerParamsOffset + 4 * (layer) + 3, 1, segments), \
        ChoiceRow("cbLayer" letter "Modulation_out" out, kD89LayerParamsOffset + 4 * (layer), 1,          \
                  kD89Modulations),                                                                    \
        ChoiceRow("cbLayer" letter "CodeRate_out" out, kD89LayerParamsOffset + 4 * (layer) + 1, 1,        \
                  kD89CodeRates),                                                                      \
        ChoiceRow("cbLayer" letter "Interleave_out" out, kD89LayerParamsOffset + 4 * (layer) + 2, 1,      \
                  kD89InterleaveMode1)

// `out` must be a string literal, since it is joined to the widget name at compile time. The bytes
// of layer n start at 12 + 4n in the order modulation, code rate, interleave, segments, so layer B
// uses 16, 17, 18 and 19. The interleave rows name the mode 1 texts whatever the mode is, which
// works for the stored byte because the codes are 0..3 in all three lists.
#define D89_OUT_ROWS(out)                                                                             \
    ChoiceRow("cbchTransMode_out" out, 1, 1, kD89Modes),                                              \
        ChoiceRow("cbCurrent_guard_interval_out" out, 2, 1, kD89GuardIntervals),                      \
        FlagRow("chkPartialReception_out" out, 8, 1), D89_LAYER_ROWS(0, "A", kD89SegmentsA, out),       \
        D89_LAYER_ROWS(1, "B", kD89SegmentsB, out), D89_LAYER_ROWS(2, "C", kD89SegmentsC, out)

constexpr TFieldRow kD89Out1Rows[] = {D89_OUT_ROWS("1")};
constexpr TFieldRow kD89Out2Rows[] = {D89_OUT_ROWS("2")};

#undef D89_OUT_ROWS
#undef D89_LAYER_ROWS

constexpr TFieldRow kD89CommonRows[] = {
    ChoiceRow("cbRefenceClock", 0, 1, kD89ReferenceClocks),
    ChoiceRow("cbchBackupSetting", 1, 1, kD89BackupSettings).Caption("Backup Setting"),
};

#define D89_TS_ID_ROWS(ch)                                                                            \
    HexRow("edtCh" ch "_transport_stream_id", 0, 2).Caption("Transport Stream ID(0x)"),                 \
        HexRow("edtCh" ch "_original_network_id", 2, 2).Caption("Original Network ID(0x)"),             \
        ChoiceRow("cbCh" ch "_bandwidth", 4, 1, kD89Bandwidths).Caption("Bandwidth")
constexpr TFieldRow kD89TsIds1Rows[] = {D89_TS_ID_ROWS("00")};
constexpr TFieldRow kD89TsIds2Rows[] = {D89_TS_ID_ROWS("01")};
#undef D89_TS_ID_ROWS

#define D89_SI_ROWS(ch)                                                                               \
    ChoiceRow("rgCh" ch "_chPAT", 0, 1, kD89PatLayers).Caption("PAT"),                                \
        ChoiceRow("rgCh" ch "_chCAT", 1, 1, kD89TableLayers).Caption("CAT"),                          \
        ChoiceRow("rgCh" ch "_chNIT", 2, 1, kD89TableLayers).Caption("NIT"),                          \
        ChoiceRow("rgCh" ch "_chSDT", 3, 1, kD89TableLayers).Caption("SDT"),                          \
        ChoiceRow("rgCh" ch "_chTOT", 4, 1, kD89TableLayers).Caption("TOT"),                          \
        ChoiceRow("rgCh" ch "_chTDT", 5, 1, kD89TableLayers).Caption("TDT")
constexpr TFieldRow kD89Si1Rows[] = {D89_SI_ROWS("00")};
constexpr TFieldRow kD89Si2Rows[] = {D89_SI_ROWS("01")};
#undef D89_SI_ROWS

// Enabled is stored as 0. Times: milliseconds typed, 100 ns units kept (10^4), finer digits cut.
#define D89_SFN_COMMON_ROWS(out)                                                                      \
    FlagRow("chkchSynID_sfn_out" out, 0, 1).OnOff(0, 1).Caption("SFN Enable"),                          \
        DecimalRow("edtMaxDelay_sfn_out" out, 4, 4, 4).Unit("ms")
constexpr TFieldRow kD89SfnCommon1Rows[] = {D89_SFN_COMMON_ROWS("1")};
constexpr TFieldRow kD89SfnCommon2Rows[] = {D89_SFN_COMMON_ROWS("2")};
#undef D89_SFN_COMMON_ROWS

// Row order matters: D89MillisecondsToUnits picks the time offset row by its index, 3. A row
// inserted before it would make that function parse with another field's rules.
#define D89_SFN_SITE_ROWS(out)                                                                        \
    HexRow("edtnEquID_sfn_out" out, 0, 4).Caption("Equipment_id(0x)"),                                  \
        FlagRow("chkchStaticDelayFlag_sfn_out" out, 4, 1).Caption("Static Delay Flag"),                 \
        FlagRow("chkchTimeOffsetPolarity_sfn_out" out, 5, 1).Caption("Time Offset Polarity"),           \
        DecimalRow("edtnTimeOffset_sfn_out" out, 8, 4, 4).Unit("ms")
constexpr TFieldRow kD89SfnSite1Rows[] = {D89_SFN_SITE_ROWS("1")};
constexpr TFieldRow kD89SfnSite2Rows[] = {D89_SFN_SITE_ROWS("2")};
#undef D89_SFN_SITE_ROWS

// Puts the two bytes 0x47 0x89 in front of the given ones, each cut to its low 8 bits: {0x0C,
// 0x00, 0x01} becomes 47 89 0C 00 01.
QByteArray D89Header(std::initializer_list<int> bytes)
{
    QByteArray out("\x47\x89", 2);
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Low byte first, so 0x1234 is appended as 34 12. Bits above the lowest 16 are dropped.
void D89AppendU16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void D89AppendU32(QByteArray &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The cast keeps bytes from 0x80 up positive where char is signed: 0x89 reads as 137, not -119.
// Without it the shifted and or-ed numbers below would come out negative.
int D89ByteAt(const QByteArray &bytes, int at) { return static_cast<std::uint8_t>(bytes[at]); }

} // namespace

const TBlockLayout kD89OutParamsLayout[kD89Outputs] = {
    {"D89 Out1 parameters", kD89OutParamsSize, kD89Out1Rows, SetStart::LastRead},
    {"D89 Out2 parameters", kD89OutParamsSize, kD89Out2Rows, SetStart::LastRead},
};
const TBlockLayout kD89CommonLayout{"D89 common parameters", kD89CommonParamsSize, kD89CommonRows,
                                    SetStart::LastRead};
const TBlockLayout kD89TsIdsLayout[kD89Outputs] = {
    {"D89 Out1 stream ids", kD89TsIdsSize, kD89TsIds1Rows, SetStart::LastRead},
    {"D89 Out2 stream ids", kD89TsIdsSize, kD89TsIds2Rows, SetStart::LastRead},
};
const TBlockLayout kD89SiLayersLayout[kD89Outputs] = {
    {"D89 Out1 table layers", kD89SiLayersSize, kD89Si1Rows, SetStart::LastRead},
    {"D89 Out2 table layers", kD89SiLayersSize, kD89Si2Rows, SetStart::LastRead},
};
const TBlockLayout kD89SfnCommonLayout[kD89Outputs] = {
    {"D89 Out1 SFN common", kD89SfnCommonSize, kD89SfnCommon1Rows, SetStart::LastRead},
    {"D89 Out2 SFN common", kD89SfnCommonSize, kD89SfnCommon2Rows, SetStart::LastRead},
};
const TBlockLayout kD89SfnSiteLayout[kD89Outputs] = {
    {"D89 Out1 SFN site", kD89SfnSiteSize, kD89SfnSite1Rows, SetStart::LastRead},
    {"D89 Out2 SFN site", kD89SfnSiteSize, kD89SfnSite2Rows, SetStart::LastRead},
};

TextValueTable D89InterleaveTable(int mode)
{
    switch (mode) {
    case 1: return kD89InterleaveMode1;
    case 2: return kD89InterleaveMode2;
    case 3: return kD89InterleaveMode3;
    default: return {};
    }
}

// Any layer other than 0 and 1 gets the list of layer C, whereas D89InterleaveTable answers an
// unknown mode with an empty table.
TextValueTable D89SegmentTable(int layer)
{
    switch (layer) {
    case 0: return kD89SegmentsA;
    case 1: return kD89SegmentsB;
    default: return kD89SegmentsC;
    }
}

// Borrows the time offset row of output 1, so typed text is converted by the same rule as the edit
// itself, with four decimals kept: "2.5" gives 25000. The maximum delay row has the same scale,
// and output 2 uses the same macro, so one row serves them all.
std::uint32_t D89MillisecondsToUnits(QStringView text)
{
    return static_cast<std::uint32_t>(FieldValueFromText(kD89SfnSite1Rows[3], text));
}

// The inverse scale: 15000 units are 1.5 ms.
QString D89UnitsToMilliseconds(std::uint32_t units) { return UnitsToDecimal(units, 4); }

// Built on the first call and shared afterwards, so the reference stays valid for the rest of the
// program. The array length is part of the type: taking out an entry without lowering the 9 would
// leave a last element with an empty request. The output number does not sit in the same place
// everywhere: for the stream ids it comes before the closing 0x00, for the table layers it is the
// last byte.
const std::array<TD89Read, 9> &D89ParameterReads()
{
    static const std::array<TD89Read, 9> kReads{{
        {D89Header({0x30, 0x00}), D89Block::OutParams, 0, kD89OutParamsSize},
        {D89Header({0x30, 0x01}), D89Block::OutParams, 1, kD89OutParamsSize},
        {D89Header({0x32}), D89Block::Common, 0, kD89CommonParamsSize},
        {D89Header({0x09, 0x00, 0x00}), D89Block::TsIds, 0, kD89TsIdsSize},
        {D89Header({0x09, 0x01, 0x00}), D89Block::TsIds, 1, kD89TsIdsSize},
        {D89Header({0x0C, 0x00, 0x00}), D89Block::SiLayers, 0, kD89SiLayersSize},
        {D89Header({0x0C, 0x00, 0x01}), D89Block::SiLayers, 1, kD89SiLayersSize},
        {D89Header({0x34, 0x00}), D89Block::PmtLayers, 0, kD89PmtCount},
        {D89Header({0x34, 0x01}), D89Block::PmtLayers, 1, kD89PmtCount},
    }};
    return kReads;
}

// Output parameters, common block and PMT layers have separate command numbers for reading and
// writing (0x30 and 0x31, for example). Stream ids and table layers reuse the read command and
// turn a 0x00 into 0x01, the last byte for 0x09 and the one before the output for 0x0C. `output`
// is ignored for the common block.
QByteArray D89SetHeader(D89Block block, int output)
{
    switch (block) {
    case D89Block::OutParams: return D89Header({0x31, output});
    case D89Block::Common: return D89Header({0x33});
    case D89Block::TsIds: return D89Header({0x09, output, 0x01});
    case D89Block::SiLayers: return D89Header({0x0C, 0x01, output});
    case D89Block::PmtLayers: return D89Header({0x35, output});
    }
    return {};
}

QByteArray D89SfnCommonRequest(int output) { return D89Header({0x0D, output, 0x00}); }

// Third byte after 0x89 is 0x01 for a site and 0x00 for the common record. Site 3 of output 1
// gives the nine bytes 47 89 0D 01 01 03 00 01 00.
QByteArray D89SfnSiteRequest(int output, int index)
{
    QByteArray request = D89Header({0x0D, output, 0x01});
    D89AppendU16(request, index);
    D89AppendU16(request, 1);
    return request;
}

// left() cuts a longer record to 8 bytes but does not pad a shorter one, so the caller has to pass
// a whole record.
QByteArray D89SfnCommonWrite(int output, const QByteArray &common)
{
    return D89Header({0x0E, output, 0x00}) + common.left(kD89SfnCommonSize);
}

// Addresses the site with the same bytes as D89SfnSiteRequest, under command 0x0E, and appends the
// 12 byte record.
QByteArray D89SfnSiteWrite(int output, int index, const QByteArray &site)
{
    QByteArray request = D89Header({0x0E, output, 0x01});
    D89AppendU16(request, index);
    D89AppendU16(request, 1);
    return request + site.left(kD89SfnSiteSize);
}

std::optional<TD89SfnSiteReply> ParseD89SfnSiteReply(const QByteArray &reply)
{
    // This one check covers every access below: the record ends at byte 25. The device's count is
    // passed on uncapped, so a caller must limit it before using it as an index.
    if (reply.size() < 13 + kD89SfnSiteSize)
        return std::nullopt;
    TD89SfnSiteReply parsed;
    parsed.deviceCount = D89ByteAt(reply, 9) | (D89ByteAt(reply, 10) << 8);
    parsed.site = reply.mid(13, kD89SfnSiteSize);
    return parsed;
}

// Takes date and time as the QDateTime holds them, without a time zone conversion, and drops
// milliseconds. Bytes 4 and 7 keep the zero they were filled with. The year is one byte counted
// from 2000: 2024 is stored as 24, while 1999 would wrap to 255 and read back as 2255.
QByteArray EncodeD89TotTime(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    QByteArray out(kD89TotTimeSize, '\0');
    out[0] = char(t.second());
    out[1] = char(t.minute());
    out[2] = char(t.hour());
    out[3] = char(d.day());
    out[5] = char(d.month());
    out[6] = char((d.year() - 2000) & 0xFF);
    return out;
}

std::optional<QDateTime> DecodeD89TotTime(const QByteArray &bytes)
{
    if (bytes.size() < kD89TotTimeSize)
        return std::nullopt;
    const QDate date(2000 + D89ByteAt(bytes, 6), D89ByteAt(bytes, 5), D89ByteAt(bytes, 3));
    const QTime time(D89ByteAt(bytes, 2), D89ByteAt(bytes, 1), D89ByteAt(bytes, 0));
    // Each byte can hold values no calendar has, such as month 13 or hour 25; the Qt validity
    // checks turn these into no result. Bytes 4 and 7 are not looked at.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// Channel and layer count from 1 in the struct and from 0 in the record; the output is 0-based in
// both. Channel 3, layer 2, output 1, PID 0x0100 to 0x0200 becomes 02 01 01 00 00 01 00 02.
QByteArray EncodeD89PassEntry(const TD89PassEntry &entry)
{
    QByteArray out;
    out.append(char(entry.inputChannel - 1));
    out.append(char(entry.layer - 1));
    out.append(char(entry.output & 0xFF));
    out.append('\0');
    D89AppendU16(out, entry.oldPid);
    D89AppendU16(out, entry.newPid);
    return out;
}

std::optional<TD89PassEntry> DecodeD89PassEntry(const QByteArray &bytes)
{
    if (bytes.size() < kD89PassEntrySize)
        return std::nullopt;
    TD89PassEntry entry;
    entry.inputChannel = D89ByteAt(bytes, 0) + 1;
    entry.layer = D89ByteAt(bytes, 1) + 1;
    entry.output = D89ByteAt(bytes, 2);
    entry.oldPid = D89ByteAt(bytes, 4) | (D89ByteAt(bytes, 5) << 8);
    entry.newPid = D89ByteAt(bytes, 6) | (D89ByteAt(bytes, 7) << 8);
    // Only upper bounds are needed, as the bytes are read unsigned and the 1 added keeps channel
    // and layer at 1 or more. A channel byte of 0xFF becomes 256 and is refused.
    if (entry.inputChannel > 12 || entry.layer > 4 || entry.output > 1)
        return std::nullopt;
    return entry;
}

QByteArray D89PassReadRequest(std::uint32_t index)
{
    QByteArray request = D89Header({0x0A, 0x00});
    D89AppendU32(request, index);
    return request;
}

// Same header and index as the read, with 0x01 for 0x00, then the 8 byte entry: 16 bytes in all.
// Index 0xFFFFFFFF must not be used for an entry, since WriteD89PassTable sends it to clear the
// table.
QByteArray D89PassWriteRequest(std::uint32_t index, const TD89PassEntry &entry)
{
    QByteArray request = D89Header({0x0A, 0x01});
    D89AppendU32(request, index);
    return request + EncodeD89PassEntry(entry);
}

} // namespace orvik::panels
