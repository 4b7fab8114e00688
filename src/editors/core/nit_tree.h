#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace orvik {

// Node tags of the NIT tree (what a node is). Descriptor nodes carry their descriptor tag (0..255).
namespace nit_tag {
inline constexpr int Root = -1;
inline constexpr int Section = 100003;
inline constexpr int IntField = 10002;
inline constexpr int RealField = 10004;
inline constexpr int DescriptorLoop = 100004;
inline constexpr int TransportStreamLoop = 100002;
inline constexpr int TransportStream = 100000;
inline constexpr int Name = 10001;
inline constexpr int RawData = 10003; // the data line under a raw descriptor (display only)
inline constexpr int NameDescriptor = 0x40;
inline constexpr int SatelliteDescriptor = 0x43;
inline constexpr int CableDescriptor = 0x44;
} // namespace nit_tag

// Which field an integer or real node holds; decides its caption and its place in the descriptor.
enum class NitField {
    None,
    NetworkId,
    OriginalNetworkId,
    SatFrequency,
    OrbitalPosition,
    WestEastFlag,
    Polarization,
    SatModulation,
    SatSymbolRate,
    SatFecInner,
    CableFrequency,
    FecOuter,
    CableModulation,
    CableSymbolRate,
    CableFecInner,
};

// One node of the NIT tree: a section, a field, a loop, a transport stream or a descriptor.
struct NitTreeNode {
    int tag = nit_tag::Root;
    NitField field = NitField::None;
    qint64 intValue = 0;       // integer fields and the transport stream's id
    double realValue = 0.0;    // real fields
    QByteArray bytes;          // the name (Name) or the whole raw descriptor (tag, length, data)
    bool newSkeleton = false;  // the network id of a new tree, captioned "Network_id"
    std::vector<NitTreeNode> children;

    QString caption() const;
    bool isRawDescriptor() const;
    bool isDescriptor() const { return tag >= 0 && tag <= 255; }
    bool operator==(const NitTreeNode &) const = default;
};

struct NitTreeParse {
    NitTreeNode section;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

struct NitTreeBuild {
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Parsing, building and editing of NIT sections as trees.
class NitTree {
public:
    static NitTreeNode skeleton();                 // root > section > Network_id, loops
    static NitTreeNode makeSection();
    static NitTreeNode makeNameDescriptor();
    static NitTreeNode makeSatelliteDescriptor();
    static NitTreeNode makeCableDescriptor();
    static NitTreeNode makeOtherDescriptor();
    static NitTreeNode makeTransportStream();
    static NitTreeNode makeDescriptorLoop();

    // Checks table_id, section_length and CRC and keeps every read inside the section.
    static NitTreeParse parseSection(const QByteArray &section);
    static NitTreeBuild buildSection(const NitTreeNode &section);
    // All sections of the root as TS packets on PID 0x10, the continuity counter running on across
    // sections from 0; at most 64 packets.
    static NitTreeBuild buildPackets(const NitTreeNode &root);
    // Splits the collected packets of a NIT read into sections (payload after the pointer field in
    // packets with payload_unit_start); a trailing piece shorter than a packet is ignored.
    static QList<QByteArray> reassemble(const QByteArray &packets, QString *error);

    // The value text shown for editing, and applying an edited text (and the tag text of a raw
    // descriptor) to the node. Returns an error text when the text does not convert.
    static QString editText(const NitTreeNode &node);
    static bool isEditable(const NitTreeNode &node);
    static QString applyText(NitTreeNode &node, const QString &text, const QString &tagText);

    static constexpr int kMaxPackets = 64;
    static constexpr int kMaxReassembled = 10240;
};

} // namespace orvik
