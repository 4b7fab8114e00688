/*
 * Holds the tables and conversions for the modulator's parameter block, its input network block
 * and its DPD messages. The two blocks are described by rows and paired with request sets. Fields
 * whose place depends on the hardware variant are kept out of the shared parameter rows and
 * offered as separate rows and port lists for the caller to pick from. DPD status and command
 * blocks are decoded and built by hand, byte by byte.
 */
#include "panels/core/d68_blocks.h"

#include "toolbox/texts/device_text.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD68RunningStates[] = {{"MFN", 0}, {"SFN", 1}};
constexpr TTextValue kD68Modulations[] = {
    {"4QAM-NR 0.8", 0}, {"4QAM 0.4", 1},  {"4QAM 0.6", 2},  {"4QAM 0.8", 3},  {"16QAM 0.4", 4}, {"16QAM 0.6", 5},
    {"16QAM 0.8", 6},   {"32QAM 0.8", 7}, {"64QAM 0.4", 8}, {"64QAM 0.6", 9}, {"64QAM 0.8", 10}};
constexpr TTextValue kD68InterleaveDepths[] = {{"240", 0}, {"720", 1}};
constexpr TTextValue kD68GuardIntervals[] = {{"420", 0}, {"420 Var", 1}, {"595", 2}, {"945", 3}, {"945 Var", 4}};
constexpr TTextValue kD68CarrierModes[] = {{"1+ Pilot", 0}, {"1", 1}, {"3780", 2}};
constexpr TTextValue kD68Clocks[] = {{"Inner", 0}, {"Exter", 1}, {"Auto", 2}};
// The stored values are not list positions: value 1 has no entry, so the second entry is 2.
constexpr TTextValue kD68IgmpVersions[] = {{"No", 0}, {"Ver2", 2}, {"Ver3", 3}};

// The same stored value can mean different things in these lists: 2 is AUTO here but ASI3 in the
// two lists below. The list must match the variant before a port value is shown or written.
constexpr TTextValue kD68PortsAutoRows[] = {{"ASI1", 0}, {"ASI2", 1}, {"AUTO", 2}};
constexpr TTextValue kD68PortsAsi4Rows[] = {{"ASI1", 0}, {"ASI2", 1}, {"ASI3", 2}, {"ASI4", 3}};
constexpr TTextValue kD68PortsIpRows[] = {{"ASI1", 0}, {"ASI2", 1}, {"ASI3", 2}, {"ASI4", 3}, {"IP", 4}};
constexpr TTextValue kD68RecommendedRows[] = {{"S-4QAM-0.8-595", 0},  {"S-16QAM-0.8-595", 1}, {"S-32QAM-0.8-595", 2},
                                              {"M-16QAM-0.4-945", 3}, {"M-16QAM-0.6-945", 4}, {"M-16QAM-0.8-420", 5},
                                              {"M-64QAM-0.6-420", 6}};
constexpr TTextValue kD68DpdTaskRows[] = {{"OFF", 0}, {"Update", 1}, {"Hold", 2}};

// Bytes 5, 8, 10, 11, 15 and 36 to 47 have no row here. Some of them hold the variant-only fields,
// so the layout starts from the last read block to keep them, rather than from zeros.
constexpr TFieldRow kD68ParamRows[] = {
    ChoiceRow("cbRunning_State", 0, 1, kD68RunningStates).Caption("Running State"),
    ChoiceRow("cbMod_State", 1, 1, kD68Modulations).Caption("Modulate Mode"),
    ChoiceRow("cbTime_Inter_Depth", 2, 1, kD68InterleaveDepths).Caption("Time Interleave"),
    ChoiceRow("cbDMB_TH_GI", 3, 1, kD68GuardIntervals).Caption("Guard Interval"),
    ChoiceRow("cbTrans_mode", 4, 1, kD68CarrierModes).Caption("FFT"),
    FlagRow("chkSpec_Inv", 6, 1).Caption("Spec Inv"),
    FlagRow("chkModu_On", 7, 1).Caption("Modu On"),
    FlagRow("chkInsertNIT", 9, 1).Caption("NIT Insert"),
    FlagRow("chkDpd_Enable", 12, 1).Caption("Dpd_Enable"),
    FlagRow("chkDpd_NonLinear", 13, 1).Caption("Dpd_NonLinear"),
    ChoiceRow("cbEXT_CLk_SEL", 14, 1, kD68Clocks).Caption("REF Clock Select"),
    DecimalRow("edtMaxDelayOffset", 16, 4, 4).Signed().Caption("SFN Manual Offset").Unit("ms"),
    HexRow("edtBDReceiveAddr", 20, 2).Digits(4).Caption("BD Receive Addr(0x)"),
    WholeRow("edtExt_clk_adj", 22, 2).Signed().Caption("Ext clk adj"),
    DecimalRow("edtFreq", 24, 4, 6).Caption("RF Frequency").Unit("Mhz"),
    DecimalRow("edtIF_freq", 28, 4, 6).Caption("IF Frequency").Unit("Mhz"),
    DecimalRow("edtIf_electrical_level", 32, 4, 1).Caption("IF Attenuation").Unit("db"),
};

// The address and port rows need BigEndian because this block uses network order, unlike the
// parameter block. The MAC address is split into six one-byte rows, and only the first carries the
// caption for the whole group.
constexpr TFieldRow kD68NetRows[] = {
    IpRow("edtInputIP", 0).BigEndian().Caption("Input IP"),
    WholeRow("edtInputPort", 4, 2).BigEndian().Port().Caption("Port"),
    ChoiceRow("cbIgmp", 6, 1, kD68IgmpVersions).Caption("IGMP"),
    IpRow("edtLocalIP", 8).BigEndian().Caption("Local IP"),
    HexRow("edtMac1", 12, 1).Digits(2).Caption("Physical Address"),
    HexRow("edtMac2", 13, 1).Digits(2),
    HexRow("edtMac3", 14, 1).Digits(2),
    HexRow("edtMac4", 15, 1).Digits(2),
    HexRow("edtMac5", 16, 1).Digits(2),
    HexRow("edtMac6", 17, 1).Digits(2),
};

} // namespace

const TBlockLayout kD68ParamLayout{"D68 DTMB parameters", kD68ParamSize, kD68ParamRows, SetStart::LastRead};
// Bytes 7 and 18, 19 are not used and go as 0.
const TBlockLayout kD68NetLayout{"D68 TS input network", kD68NetSize, kD68NetRows, SetStart::Zeros};

// This row and the next share the control name edtRf but read different places: one unsigned byte
// at 5, or a signed four-byte number at 36. Apply only the one that suits the variant. With one
// decimal, the byte form reaches 25.5 at most.
const TFieldRow kD68RfByteRow = DecimalRow("edtRf", 5, 1, 1);
const TFieldRow kD68RfWordRow = DecimalRow("edtRf", 36, 4, 1).Signed();
const TFieldRow kD68LevelOffsetRow = DecimalRow("edtnRF_LevelOffset", 44, 4, 1).Signed();

const TextValueTable kD68PortsAuto{kD68PortsAutoRows};
const TextValueTable kD68PortsAsi4{kD68PortsAsi4Rows};
const TextValueTable kD68PortsIp{kD68PortsIpRows};
const TextValueTable kD68RecommendedModes{kD68RecommendedRows};
const TextValueTable kD68DpdTasks{kD68DpdTaskRows};

const TextValueTable *D68PortsForVariant(unsigned variant)
{
    if (variant == 1)
        return &kD68PortsAuto;
    // This test must come before the one for 33, which would also accept these variants. Variant
    // 40 falls through to the four-input list, 60 gets the list with IP, and 20 matches nothing
    // and returns null, so callers must check the result.
    if (variant >= 51)
        return &kD68PortsIp;
    if (variant >= 33)
        return &kD68PortsAsi4;
    return nullptr;
}

TBlockRequests D68ParamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x68\x03", 3);
    requests.writeHeader = QByteArray("\x47\x68\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

TBlockRequests D68NetRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x68\x20", 3);
    requests.writeHeader = QByteArray("\x47\x68\x21", 3);
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    // The device answers the write but nothing in the answer is looked at; only its absence is noted.
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

namespace {

// Whether a decoded device message is text a label can show: no control character, and no byte the
// code page does not make a character of (the codec keeps such a byte as a lone stand-in).
bool IsShowableText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper surrogate pair is one character outside the basic plane, so both halves are
        // stepped over together. Without this, the check below would reject it. A high half at the
        // end of the text, or without its low half, is not skipped and fails there.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Tabs and line breaks are control characters too, so a message with several lines is
        // refused. An empty text passes.
        if (c.isSurrogate() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

// Brings the input to exactly 108 bytes first, so the fixed indexes below are valid for a short or
// empty reply, and bytes beyond the block are ignored.
TD68DpdStatus TD68DpdStatus::decode(const QByteArray &bytes)
{
    QByteArray b = bytes.left(kD68DpdSize);
    b.append(QByteArray(kD68DpdSize - b.size(), '\0'));
    TD68DpdStatus s;
    // Builds the little-endian number from its highest byte down: 2C 01 00 00 goes 0, 0, 1, then 1
    // * 256 + 44 = 300. The quint8 cast keeps bytes above 0x7F from being sign-extended.
    for (int i = 3; i >= 0; --i)
        s.progress = s.progress << 8 | quint8(b[i]);
    s.state = quint8(b[4]);
    s.feedback = quint8(b[6]);
    // The last byte of the message field counts as its end: at most 99 characters.
    QByteArray text = b.mid(8, kD68DpdSize - 8 - 1);
    const int nul = text.indexOf('\0');
    // The cut is made on the raw bytes before decoding, so leftovers after the NUL can neither
    // reach the text nor make the check below refuse it.
    if (nul >= 0)
        text.truncate(nul);
    s.message = DecodeDeviceText(text);
    // Only the message is dropped; progress, state and feedback stay usable.
    if (!IsShowableText(s.message))
        s.message.clear();
    return s;
}

QString D68DpdStateText(std::uint8_t state)
{
    switch (state) {
    case 0: return QStringLiteral("OFF");
    case 1: return QStringLiteral("UPDATE");
    case 2: return QStringLiteral("HOLD");
    default: return {};
    }
}

// The command has the size of the status block, and the task sits at the same offset as the
// reported state. Update without cancel gives 1 at byte 4 and zeros everywhere else.
QByteArray D68DpdCommand(std::uint8_t task, bool cancel)
{
    QByteArray block(kD68DpdSize, '\0');
    block[4] = char(task);
    block[5] = char(cancel ? 1 : 0);
    return block;
}

} // namespace orvik::panels
