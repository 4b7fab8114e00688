#pragma once

// CA descriptors (tag 9) as the PMT and CAT section editors show and edit them: the texts of the
// descriptor dialog, the checked values read back from it, and the changes to a PMT descriptor
// item or a CAT descriptor that follow.

#include "toolbox/psi/ca_section.h"
#include "toolbox/psi/pmt.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace orvik {

// The five edits of the descriptor dialog: tag, CA system id, CA PID and private data in
// hexadecimal, the length in decimal.
struct CaDescriptorTexts {
    QString tag;
    QString length;
    QString caSystemId;
    QString caPid;
    QString privateData;

    bool operator==(const CaDescriptorTexts &) const = default;
};

// What the dialog yields once every field has been read and checked.
struct CaDescriptorValues {
    static constexpr int kMaxPrivate = 251; // the length byte also counts the 4 id and PID bytes

    quint8 tag = 9;
    quint16 caSystemId = 0;
    quint16 caPid = 0; // 13 bits
    QByteArray privateData;
};

// Reads the dialog texts (the length text is not read). Refuses with a message in `error`: a text
// that is not hexadecimal, a tag above 0xFF, a CA system id above 0xFFFF, a CA PID above 0x1FFF,
// private data longer than 251 bytes. An odd last digit of the private data is the high nibble of
// a last byte.
std::optional<CaDescriptorValues> ReadCaDescriptorTexts(const CaDescriptorTexts &texts, QString &error);

// The length the dialog shows while private data is typed: (digits / 2, rounded up) + 4.
int TypedDescriptorLength(const QString &privateHex);

// ---- PMT descriptor items ----------------------------------------------------------------------

// The CA_PID of a PMT descriptor item (13 bits of data bytes 2-3).
quint16 PmtItemCaPid(const TTSDescItem &item);
quint16 PmtItemCaSystemId(const TTSDescItem &item);
// The private bytes (length - 4 of them; none when the length byte is below 4).
QByteArray PmtItemPrivateData(const TTSDescItem &item);
// The dialog texts of an item for "edit".
CaDescriptorTexts PmtItemTexts(const TTSDescItem &item);
// The five field rows of a descriptor node: descriptor_tag, descriptor_length, CA_system_ID,
// CA_PID, Private Data Byte.
QStringList PmtItemFieldTexts(const TTSDescItem &item);
// "Edit": the values into an item, keeping the three reserved bits above the CA_PID.
void ApplyToPmtItem(const CaDescriptorValues &values, TTSDescItem &item);
// "Add": a new item, zero apart from the values (reserved bits 0).
TTSDescItem NewPmtItem(const CaDescriptorValues &values);

// ---- CAT descriptors ---------------------------------------------------------------------------

// A descriptor node of the CAT editor: the values and the private data as upper-case hex text.
struct TCatDescriptor {
    int tag = 9;
    int caSystemId = 0;
    int caPid = 0;
    QString privateHex;

    bool operator==(const TCatDescriptor &) const = default;
};

TCatDescriptor CatDescriptorFromDesc(const TCA_desc &desc);
TCatDescriptor CatDescriptorFromValues(const CaDescriptorValues &values);
// The record entry of a node on OK: private length = digits / 2, the rest of the 256 bytes zero.
TCA_desc CatDescriptorToDesc(const TCatDescriptor &descriptor);
CaDescriptorTexts CatDescriptorTexts(const TCatDescriptor &descriptor);
// The five field rows (the length row shows digits / 2 + 4).
QStringList CatDescriptorFieldTexts(const TCatDescriptor &descriptor);

} // namespace orvik
