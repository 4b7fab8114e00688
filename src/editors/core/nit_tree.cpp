/*
 * Holds a NIT as a tree of nodes and converts it to and from sections, transport packets and the
 * texts an operator edits. reassemble yields byte strings that parseSection can take, and
 * parseSection checks length and CRC before it builds nodes; in the other direction buildPackets
 * calls buildSection for each section node. Fields are found by their place among a node's
 * children, so the make functions, the parser and the writer have to agree on that order.
 * Descriptors that are not broken into fields travel as raw bytes.
 */
#include "editors/core/nit_tree.h"

#include "editors/core/nit_bcd.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"
#include "editors/core/nit_section.h"
#include "editors/core/nit_text.h"
#include "toolbox/texts/device_text.h"

namespace orvik {

namespace {

using namespace nit_tag;

NitTreeNode node(int tag, NitField field = NitField::None)
{
    NitTreeNode n;
    n.tag = tag;
    n.field = field;
    return n;
}

NitTreeNode intNode(NitField f, qint64 v)
{
    NitTreeNode n = node(IntField, f);
    n.intValue = v;
    return n;
}

NitTreeNode realNode(NitField f, double v)
{
    NitTreeNode n = node(RealField, f);
    n.realValue = v;
    return n;
}

double pow10(int k)
{
    double p = 1.0;
    for (int i = 0; i < k; ++i)
        p *= 10.0;
    return p;
}

// Digits of a BCD field as a real: the division gives the double nearest the decimal value.
double bcdReal(const char *at, int digits, int decimals)
{
    // Both operands are exact in a double, since a field has at most 8 digits, so rounding happens
    // only once, in the division. The digits 01172500 with 5 decimals read as 11.725.
    return static_cast<double>(nit_bcd::Decode(at, digits)) / pow10(decimals);
}

// A real field as BCD digits, from its shortest decimal text so that no binary error creeps in.
bool putBcd(QByteArray &out, double value, int digits, int decimals, const char *what, QString &error)
{
    const QString text = nit_text::ShortestDecimal(value);
    const auto units = nit_text::ParseDecimalUnits(text, decimals);
    const auto bcd = units ? nit_bcd::Encode(*units, digits) : std::nullopt;
    // Fails for a negative value or one with more digits than the field holds. Nothing has been
    // appended to the output at this point.
    if (!bcd) {
        error = QStringLiteral("The %1 %2 does not fit its descriptor field.")
                    .arg(QLatin1String(what), text);
        return false;
    }
    out += *bcd;
    return true;
}

void put16(QByteArray &out, quint32 v)
{
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

quint16 get16(const char *p)
{
    return static_cast<quint16>(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]));
}

QString hexSpaced(const QByteArray &data)
{
    // Each byte is followed by a space, the last one too; editText trims it.
    QString s;
    for (char c : data)
        s += QString::asprintf("%2.2X ", static_cast<unsigned char>(c));
    return s;
}

NitTreeNode rawDescriptor(const QByteArray &descriptor)
{
    // The stored bytes start with the tag and the length byte, not with the data, so the argument
    // must not be empty.
    NitTreeNode n = node(static_cast<unsigned char>(descriptor.at(0)));
    n.bytes = descriptor;
    n.children.push_back(node(RawData));
    return n;
}

NitTreeNode parseDescriptor(const char *d, int length)
{
    // The caller has already checked that the two head bytes and the body lie inside the loop.
    const QByteArray whole(d, length + 2);
    const int tag = static_cast<unsigned char>(d[0]);
    if (tag == NameDescriptor) {
        NitTreeNode n = node(NameDescriptor);
        NitTreeNode name = node(Name);
        // The name stays as device bytes and is decoded only for display, so an unedited name is
        // written back exactly as it was read.
        name.bytes = QByteArray(d + 2, length);
        n.children.push_back(name);
        return n;
    }
    // A delivery descriptor too short for its fields is kept as it came.
    if (tag == SatelliteDescriptor && length >= 11) {
        NitTreeNode n = node(SatelliteDescriptor);
        // Byte 8 packs three fields: 0xA1 is flag 1, polarization 1 and modulation 1.
        const auto b8 = static_cast<unsigned char>(d[8]);
        // writeDescriptors and makeSatelliteDescriptor rely on this order. The symbol rate takes
        // seven digits from byte 9 on, so it ends in the high nibble of byte 12 and FEC_inner has
        // the low one.
        n.children = {realNode(NitField::SatFrequency, bcdReal(d + 2, 8, 5)),
                      realNode(NitField::OrbitalPosition, bcdReal(d + 6, 4, 1)),
                      intNode(NitField::WestEastFlag, b8 >> 7),
                      intNode(NitField::Polarization, (b8 >> 5) & 0x03),
                      intNode(NitField::SatModulation, b8 & 0x1F),
                      realNode(NitField::SatSymbolRate, bcdReal(d + 9, 7, 4)),
                      intNode(NitField::SatFecInner, d[12] & 0x0F)};
        return n;
    }
    if (tag == CableDescriptor && length >= 11) {
        NitTreeNode n = node(CableDescriptor);
        // The same order is expected by the writer and by makeCableDescriptor. The reserved bits
        // of bytes 6 and 7 are not kept; the writer sets them to ones again.
        n.children = {realNode(NitField::CableFrequency, bcdReal(d + 2, 8, 4)),
                      intNode(NitField::FecOuter, d[7] & 0x0F),
                      intNode(NitField::CableModulation, static_cast<unsigned char>(d[8])),
                      realNode(NitField::CableSymbolRate, bcdReal(d + 9, 7, 4)),
                      intNode(NitField::CableFecInner, d[12] & 0x0F)};
        return n;
    }
    // Unknown tags and short delivery descriptors end up here with all their bytes, so that they
    // can be written back unchanged.
    return rawDescriptor(whole);
}

// Descriptors of [d, d + length) into a new loop node; false when one runs past the loop.
bool parseDescriptors(const char *d, int length, NitTreeNode &loop)
{
    // Anything the caller's node held is replaced. After a false return it may hold the
    // descriptors read so far, and the callers then drop it.
    loop = NitTree::makeDescriptorLoop();
    int pos = 0;
    while (pos < length) {
        // A tag and a length byte are needed before the length can be read.
        if (length - pos < 2)
            return false;
        const int len = static_cast<unsigned char>(d[pos + 1]);
        // In a 5-byte loop a first descriptor announcing 4 bytes would need 6, so the whole loop
        // is refused.
        if (pos + 2 + len > length)
            return false;
        loop.children.push_back(parseDescriptor(d + pos, len));
        pos += 2 + len;
    }
    return true;
}

bool writeDescriptors(const NitTreeNode &loop, QByteArray &out, QString &error)
{
    for (const NitTreeNode &d : loop.children) {
        // A field missing from the children reads as a default node instead of running past the
        // vector. The shared empty node is static because the lambda returns a reference to it.
        const auto field = [&](std::size_t i) -> const NitTreeNode & {
            static const NitTreeNode empty;
            return i < d.children.size() ? d.children[i] : empty;
        };
        // This test has to come before the tag tests: a delivery descriptor that was too short for
        // its fields still has tag 0x43 or 0x44 but has no field children to build from.
        if (d.isRawDescriptor()) {
            out += d.bytes;
        } else if (d.tag == NameDescriptor) {
            // The cut keeps the length byte in step with the bytes that follow it.
            const QByteArray name = field(0).bytes.left(255);
            out.append(char(0x40));
            out.append(static_cast<char>(name.size()));
            out += name;
        } else if (d.tag == SatelliteDescriptor) {
            out.append(char(0x43));
            out.append(char(11));
            if (!putBcd(out, field(0).realValue, 8, 5, "frequency", error)
                || !putBcd(out, field(1).realValue, 4, 1, "orbital position", error))
                return false;
            // An edited integer can be wider than its field, so the masks keep each value from
            // spilling into its neighbour. The flag is set only by a value of exactly 1.
            out.append(static_cast<char>((field(2).intValue == 1 ? 0x80 : 0)
                                         | ((field(3).intValue << 5) & 0x60)
                                         | (field(4).intValue & 0x1F)));
            if (!putBcd(out, field(5).realValue, 7, 4, "symbol rate", error))
                return false;
            // Seven digits leave the low nibble of the last byte free, and FEC_inner is merged
            // into it after the digits are in place.
            out[out.size() - 1] = static_cast<char>(out.at(out.size() - 1) | (field(6).intValue & 0x0F));
        } else if (d.tag == CableDescriptor) {
            out.append(char(0x44));
            out.append(char(11));
            if (!putBcd(out, field(0).realValue, 8, 4, "frequency", error))
                return false;
            // Twelve reserved one bits come before FEC_outer, so a value of 2 is written as FF F2.
            out.append(char(0xFF));
            out.append(static_cast<char>(0xF0 | (field(1).intValue & 0x0F)));
            out.append(static_cast<char>(field(2).intValue & 0xFF));
            if (!putBcd(out, field(3).realValue, 7, 4, "symbol rate", error))
                return false;
            out[out.size() - 1] = static_cast<char>(out.at(out.size() - 1) | (field(4).intValue & 0x0F));
        }
    }
    return true;
}

QString fieldCaption(const NitTreeNode &n)
{
    const auto u = static_cast<unsigned>(n.intValue);
    const double r = n.realValue;
    switch (n.field) {
    case NitField::NetworkId:
        // A section made from scratch shows only the field's name until applyText stores a value
        // and clears newSkeleton.
        return n.newSkeleton ? QStringLiteral("Network_id") : QString::asprintf("network_id: 0x%4.4X", u);
    case NitField::OriginalNetworkId: return QString::asprintf("orignal_network_id: 0x%4.4X", u);
    case NitField::SatFrequency: return QString::asprintf("frequency: %4.4f ghz", r);
    case NitField::OrbitalPosition: return QString::asprintf("orbital_position: %2.1f degree", r);
    case NitField::WestEastFlag: return QString::asprintf("west_east_flag: 0x%2.2X", u);
    case NitField::Polarization: return QString::asprintf("polarization: 0x%2.2X", u);
    case NitField::SatModulation:
    case NitField::CableModulation: return QString::asprintf("modulation: 0x%2.2X", u);
    case NitField::SatSymbolRate:
    case NitField::CableSymbolRate: return QString::asprintf("symbol_rate: %4.4f msymbol/s", r);
    case NitField::SatFecInner:
    case NitField::CableFecInner: return QString::asprintf("fec_inner: 0x%1.1X", u);
    case NitField::CableFrequency: return QString::asprintf("frequency: %4.4f mhz", r);
    case NitField::FecOuter: return QString::asprintf("FEC_outer: 0x%1.1X", u);
    case NitField::None: break;
    }
    return {};
}

} // namespace

// A descriptor kept as it came holds its whole bytes, whatever its tag: a delivery descriptor too
// short for its fields is one of them and goes back unchanged.
bool NitTreeNode::isRawDescriptor() const
{
    return isDescriptor()
           && (!bytes.isEmpty() || (tag != NameDescriptor && tag != SatelliteDescriptor && tag != CableDescriptor));
}

QString NitTreeNode::caption() const
{
    if (isRawDescriptor()) {
        // applyText changes the tag inside the bytes and leaves the node's own tag as it was, so
        // the first byte is the current one.
        const int t = bytes.isEmpty() ? tag : static_cast<unsigned char>(bytes.at(0));
        return QString::asprintf("other descriptor(descriptor_tag:0x%2.2X)", t);
    }
    switch (tag) {
    case Root: return QStringLiteral("NIT");
    case Section: return QStringLiteral("section");
    case DescriptorLoop: return QStringLiteral("network_descriptors");
    case TransportStreamLoop: return QStringLiteral("transport_streams");
    case TransportStream:
        return QString::asprintf("transport_stream_id: 0x%4.4X", static_cast<unsigned>(intValue));
    case Name: return QStringLiteral("network_name: \"%1\"").arg(DecodeDeviceText(bytes));
    case IntField:
    case RealField: return fieldCaption(*this);
    case RawData: return {};
    case NameDescriptor: return QString::asprintf("network_name_descriptor(descriptor_tag:0x%2.2X)", tag);
    case SatelliteDescriptor:
        return QString::asprintf("satellite_delivery_system_descriptor(descriptor_tag:0x%2.2X)", tag);
    case CableDescriptor:
        return QString::asprintf("cable_delivery_system_descriptor(descriptor_tag:0x%2.2X)", tag);
    default: break;
    }
    return {};
}

NitTreeNode NitTree::makeDescriptorLoop()
{
    return node(DescriptorLoop);
}

NitTreeNode NitTree::makeSection()
{
    NitTreeNode s = node(Section);
    // buildSection reads these children by position: network id, descriptor loop, transport stream
    // loop.
    NitTreeNode id = intNode(NitField::NetworkId, 0);
    id.newSkeleton = true;
    s.children = {id, makeDescriptorLoop(), node(TransportStreamLoop)};
    return s;
}

NitTreeNode NitTree::skeleton()
{
    NitTreeNode root = node(Root);
    root.children.push_back(makeSection());
    return root;
}

NitTreeNode NitTree::makeNameDescriptor()
{
    NitTreeNode n = node(NameDescriptor);
    n.children.push_back(node(Name));
    return n;
}

NitTreeNode NitTree::makeSatelliteDescriptor()
{
    NitTreeNode n = node(SatelliteDescriptor);
    n.children = {realNode(NitField::SatFrequency, 0), realNode(NitField::OrbitalPosition, 0),
                  intNode(NitField::WestEastFlag, 0),  intNode(NitField::Polarization, 0),
                  intNode(NitField::SatModulation, 0), realNode(NitField::SatSymbolRate, 0),
                  intNode(NitField::SatFecInner, 0)};
    return n;
}

NitTreeNode NitTree::makeCableDescriptor()
{
    NitTreeNode n = node(CableDescriptor);
    n.children = {realNode(NitField::CableFrequency, 0), intNode(NitField::FecOuter, 0),
                  intNode(NitField::CableModulation, 0), realNode(NitField::CableSymbolRate, 0),
                  intNode(NitField::CableFecInner, 0)};
    return n;
}

NitTreeNode NitTree::makeOtherDescriptor()
{
    // Tag 0 and length 0, the shortest descriptor there is; the two bytes also give rawDescriptor
    // a tag to read.
    return rawDescriptor(QByteArray(2, '\0'));
}

NitTreeNode NitTree::makeTransportStream()
{
    NitTreeNode ts = node(TransportStream);
    // The transport stream id is the node's own intValue, not a child; the children are the
    // original network id and the descriptor loop.
    ts.children = {intNode(NitField::OriginalNetworkId, 0), makeDescriptorLoop()};
    return ts;
}

NitTreeParse NitTree::parseSection(const QByteArray &data)
{
    NitTreeParse r;
    const char *d = data.constData();
    // Three bytes are needed to read the table id and the section length.
    if (data.size() < 3 || static_cast<unsigned char>(d[0]) != 0x40) {
        r.error = QStringLiteral("The data is not a NIT section (table_id is not 0x40).");
        return r;
    }
    const int sectionLength = get16(d + 1) & 0x0FFF;
    const int total = sectionLength + 3;
    // 13 is the least a NIT can announce: five more header bytes, two empty loop lengths and the
    // CRC. Data longer than the section is accepted, so the stuffing left by reassemble does no
    // harm.
    if (sectionLength < 13 || total > kNitMaxSectionBytes || total > data.size()) {
        r.error = QStringLiteral("The NIT section length %1 does not match the %2 bytes received.")
                      .arg(sectionLength)
                      .arg(data.size());
        return r;
    }
    // Running the CRC over a section together with its stored CRC gives 0 when the two match. The
    // size check above must come first, as this reads all the announced bytes.
    if (Crc32Mpeg2(d, total) != 0) {
        r.error = QStringLiteral("The NIT section fails its CRC check.");
        return r;
    }
    const int end = total - 4; // the loops end where the CRC starts
    // The version and section numbers are not put into the tree; buildSection writes fixed values
    // for them.
    NitTreeNode s = node(Section);
    s.children.push_back(intNode(NitField::NetworkId, get16(d + 3)));
    const int ndl = get16(d + 8) & 0x0FFF;
    NitTreeNode loop;
    // The extra 2 is the transport stream loop length, which is read right after the descriptors
    // and must also lie before the CRC.
    if (10 + ndl + 2 > end || !parseDescriptors(d + 10, ndl, loop)) {
        r.error = QStringLiteral("The network descriptors of the NIT section run past its end.");
        return r;
    }
    s.children.push_back(loop);
    int pos = 10 + ndl;
    const int tsll = get16(d + pos) & 0x0FFF;
    pos += 2;
    if (pos + tsll > end) {
        r.error = QStringLiteral("The transport stream loop of the NIT section runs past its end.");
        return r;
    }
    NitTreeNode streams = node(TransportStreamLoop);
    const int loopEnd = pos + tsll;
    while (pos < loopEnd) {
        // Each stream starts with six bytes: its id, the original network id and the length of its
        // descriptors.
        if (loopEnd - pos < 6) {
            r.error = QStringLiteral("A transport stream of the NIT section is cut short.");
            return r;
        }
        NitTreeNode ts = node(TransportStream);
        ts.intValue = get16(d + pos);
        const int tdl = get16(d + pos + 4) & 0x0FFF;
        NitTreeNode descriptors;
        // The bound is tested first, so parseDescriptors never reads beyond the stream loop.
        if (pos + 6 + tdl > loopEnd || !parseDescriptors(d + pos + 6, tdl, descriptors)) {
            r.error = QStringLiteral("The descriptors of transport stream 0x%1 run past their loop.")
                          .arg(ts.intValue, 4, 16, QLatin1Char('0'));
            return r;
        }
        ts.children = {intNode(NitField::OriginalNetworkId, get16(d + pos + 2)), descriptors};
        streams.children.push_back(ts);
        pos += 6 + tdl;
    }
    s.children.push_back(streams);
    // Set only when every loop has been read, so a failed parse returns no partial tree.
    r.section = s;
    return r;
}

NitTreeBuild NitTree::buildSection(const NitTreeNode &section)
{
    NitTreeBuild r;
    static const NitTreeNode empty;
    // Missing children read as an empty node, so an incomplete section is written with zeros and
    // empty loops.
    const auto child = [&](const NitTreeNode &n, std::size_t i) -> const NitTreeNode & {
        return i < n.children.size() ? n.children[i] : empty;
    };
    QByteArray s;
    s.append(char(0x40));
    put16(s, 0xF000);
    put16(s, static_cast<quint32>(child(section, 0).intValue));
    // Version 0 with current_next_indicator set; the two bytes after it are section_number and
    // last_section_number.
    s.append(char(0xC1));
    s.append(char(0));
    s.append(char(0));
    put16(s, 0xF000);
    if (!writeDescriptors(child(section, 1), s, r.error))
        return r;
    const qsizetype ndl = s.size() - 10;
    const qsizetype loopAt = s.size();
    put16(s, 0xF000);
    for (const NitTreeNode &ts : child(section, 2).children) {
        put16(s, static_cast<quint32>(ts.intValue));
        put16(s, static_cast<quint32>(child(ts, 0).intValue));
        // An index is kept instead of a pointer because the appends that follow may move the
        // buffer.
        const qsizetype at = s.size();
        put16(s, 0xF000);
        if (!writeDescriptors(child(ts, 1), s, r.error))
            return r;
        const qsizetype tdl = s.size() - at - 2;
        if (tdl > 0x0FFF)
            break; // caught by the size check below
        s[at] = static_cast<char>(0xF0 | (tdl >> 8));
        s[at + 1] = static_cast<char>(tdl & 0xFF);
    }
    const qsizetype tsll = s.size() - loopAt - 2;
    // Once the section is known to fit in 1024 bytes, every length in it fits its 12 bits, so the
    // lines below can fill them in without masking.
    if (s.size() + 4 > kNitMaxSectionBytes) {
        r.error = QStringLiteral("A NIT section would take %1 bytes; a section holds at most %2.")
                      .arg(s.size() + 4)
                      .arg(kNitMaxSectionBytes);
        return r;
    }
    s[8] = static_cast<char>(0xF0 | (ndl >> 8));
    s[9] = static_cast<char>(ndl & 0xFF);
    s[loopAt] = static_cast<char>(0xF0 | (tsll >> 8));
    s[loopAt + 1] = static_cast<char>(tsll & 0xFF);
    // Counts everything after the length field, with the CRC that is still to be added. A section
    // with empty loops has 12 bytes here and gets 13, the smallest length parseSection accepts.
    const qsizetype sl = s.size() - 3 + 4;
    s[1] = static_cast<char>(0xF0 | (sl >> 8));
    s[2] = static_cast<char>(sl & 0xFF);
    // Must follow all the length writes, since the CRC covers them.
    const quint32 crc = Crc32Mpeg2(s.constData(), s.size());
    put16(s, crc >> 16);
    put16(s, crc & 0xFFFF);
    r.bytes = s;
    return r;
}

NitTreeBuild NitTree::buildPackets(const NitTreeNode &root)
{
    NitTreeBuild r;
    // The continuity counter is carried from one section to the next, so the packets of the whole
    // NIT form one unbroken sequence.
    quint8 counter = 0;
    for (const NitTreeNode &section : root.children) {
        if (section.tag != Section)
            continue;
        const NitTreeBuild s = buildSection(section);
        if (!s.ok()) {
            r.error = s.error;
            // Packets of earlier sections are dropped too: the caller gets either the whole NIT or
            // nothing.
            r.bytes.clear();
            return r;
        }
        counter = PacketizeSection(r.bytes, s.bytes, kNitPid, counter);
        if (r.bytes.size() > kMaxPackets * 188) {
            r.error = QStringLiteral("The NIT needs more than %1 transport stream packets.").arg(kMaxPackets);
            r.bytes.clear();
            return r;
        }
    }
    return r;
}

QList<QByteArray> NitTree::reassemble(const QByteArray &packets, QString *error)
{
    QList<QByteArray> sections;
    QByteArray current;
    bool started = false;
    // An incomplete packet at the end of the data is ignored.
    for (qsizetype at = 0; at + 188 <= packets.size(); at += 188) {
        const char *p = packets.constData() + at;
        const bool unitStart = (p[1] & 0x40) != 0;
        // A packet with payload_unit_start_indicator set begins a new section, which is also what
        // shows that the previous one is complete.
        if (unitStart && started) {
            sections.append(current);
            current.clear();
        }
        started = started || unitStart;
        // Four header bytes, and one more for the pointer_field in a packet that starts a section.
        const int skip = unitStart ? 5 : 4;
        current.append(p + skip, 188 - skip);
        // Limits the growth when no new start arrives; the sections already collected are given up
        // as well.
        if (current.size() > kMaxReassembled) {
            if (error)
                *error = QStringLiteral("A NIT section from the device is longer than %1 bytes.")
                             .arg(kMaxReassembled);
            return {};
        }
    }
    // No later start closes the last section, so it is added here. The sections keep their
    // trailing stuffing, and parseSection goes by the announced length.
    if (started)
        sections.append(current);
    return sections;
}

bool NitTree::isEditable(const NitTreeNode &n)
{
    return n.tag == Name || n.tag == IntField || n.tag == RealField || n.tag == TransportStream
           || n.isRawDescriptor();
}

QString NitTree::editText(const NitTreeNode &n)
{
    if (n.tag == Name)
        return DecodeDeviceText(n.bytes);
    // The cast undoes the sign that ParseHex gives to large values: FFFFFFFF is stored as -1 and
    // shown as FFFFFFFF again.
    if (n.tag == IntField || n.tag == TransportStream)
        return QString::number(static_cast<quint32>(n.intValue), 16).toUpper();
    if (n.tag == RealField)
        return nit_text::ShortestDecimal(n.realValue);
    // The tag and the length byte are left out: applyText takes the tag from its own text and
    // counts the length anew.
    if (n.isRawDescriptor())
        return hexSpaced(n.bytes.mid(2)).trimmed();
    return {};
}

QString NitTree::applyText(NitTreeNode &n, const QString &text, const QString &tagText)
{
    if (n.tag == Name) {
        // A name shown from the section and left alone keeps its bytes.
        const DeviceTextBytes name = EncodeDeviceText(text, 255, n.bytes);
        // All the error returns in this function come before the node is changed, so a refused
        // text leaves the old value in place.
        if (!name.ok())
            return name.error;
        if (name.cut)
            return QStringLiteral("A network name holds at most 255 bytes.");
        n.bytes = name.bytes;
        return {};
    }
    if (n.tag == IntField || n.tag == TransportStream) {
        const auto v = nit_text::ParseHex(text);
        if (!v)
            return QStringLiteral("\"%1\" is not a hexadecimal number.").arg(text);
        // The width of the field is not checked here; the writer keeps only the bits that fit.
        n.intValue = *v;
        n.newSkeleton = false;
        return {};
    }
    if (n.tag == RealField) {
        // Every real field is a BCD field: a non-negative decimal number.
        if (!nit_text::ParseDecimalUnits(text, 9))
            return QStringLiteral("\"%1\" is not a decimal number.").arg(text);
        // Only the form of the number has been checked. Whether it fits its digits is found out by
        // putBcd when the section is built.
        n.realValue = text.trimmed().toDouble();
        return {};
    }
    if (n.isRawDescriptor()) {
        QString t = text.trimmed();
        // A single digit at the end becomes the high nibble of a byte: "AB C" is read as "AB C0".
        if (t.size() == 1 || (t.size() >= 2 && (t.size() - 2) % 3 == 2))
            t += QLatin1Char('0');
        // Each byte takes two digits and a space, except that the last has no space: "AB CD" has 5
        // characters and gives 2. An empty text gives 0, a descriptor without data.
        const qsizetype count = (t.size() + 1) / 3;
        if (count > 255)
            return QStringLiteral("A descriptor holds at most 255 data bytes.");
        const auto tag = nit_text::ParseHex(tagText);
        if (!tag)
            return QStringLiteral("\"%1\" is not a hexadecimal tag.").arg(tagText);
        QByteArray data;
        for (qsizetype i = 0; i < count; ++i) {
            const auto byte = nit_text::ParseHexBytes(t.mid(i * 3, 2));
            // A space or the end of the text must follow each pair, so "ABCD" written without a
            // space is refused.
            const bool separated = i * 3 + 2 >= t.size() || t.at(i * 3 + 2) == QLatin1Char(' ');
            if (!byte || !separated)
                return QStringLiteral("\"%1\" is not a list of hexadecimal bytes.").arg(text);
            data += *byte;
        }
        // The length byte is the number of bytes just read, which the check against 255 keeps
        // within one byte. An empty tag text gives tag 0.
        n.bytes = QByteArray(1, static_cast<char>(*tag & 0xFF)) + char(count) + data;
        return {};
    }
    // Node kinds without editable text are left unchanged, and that counts as success.
    return {};
}

} // namespace orvik
