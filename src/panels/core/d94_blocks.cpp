/*
 * Describes the 24-byte parameter block of device type 0x94 as a row table and supplies the
 * requests that read and write it.
 */
#include "panels/core/d94_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD94Inputs[] = {{"ASI1", 0}, {"AS2", 1}, {"SMPTE1", 2}, {"SMPTE2", 3}};

// Bytes 16 to 19 and 23 have no row, so a write takes them from the last read. The levels are
// signed with one decimal: -35 shows as -3.5.
constexpr TFieldRow kD94Rows[] = {
    DecimalRow("edtfrequency", 0, 4, 2),
    FlagRow("chkSpecInvert", 4, 1),
    FlagRow("chkOutputEnable", 5, 1),
    FlagRow("chkDPD_Enable", 6, 1),
    ChoiceRow("cbInputSelect", 7, 1, kD94Inputs),
    DecimalRow("edtRfLevel", 8, 4, 1).Signed(),
    DecimalRow("edtRfLevelOffset", 12, 4, 1).Signed(),
    ChoiceRow("cbSystemUsedInterface", 20, 1, kD94Inputs),
    FlagRow("chkInsertTVCTEnable", 21, 1),
    FlagRow("chkInsertRRTEnable", 22, 1),
};

} // namespace

const TBlockLayout kD94ParamLayout{"D94 ATSC-T parameters", kD94BlockSize, kD94Rows, SetStart::LastRead};

TBlockRequests D94Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x94\x03", 3);
    requests.writeHeader = QByteArray("\x47\x94\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = false;
    return requests;
}

} // namespace orvik::panels
