/*
 * Writes a device tree as a flat run of fixed-size records and rebuilds the tree from such a run.
 * The writer recurses, putting each node before its children; the reader uses the stored child
 * counts and an explicit stack to find each record's parent. The byte-array forms wrap a QBuffer
 * around the QIODevice forms, so both share one path. Reading keeps the nodes it has when it meets
 * damage and describes the damage in the result.
 */
#include "shell/core/device_tree.h"

#include "shell/core/le_bytes.h"

#include <QtCore/QBuffer>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace orvik {

namespace {

bool writeNode(const DevTreeNode &node, QIODevice &device)
{
    // The count is set on a copy, since the node is const and its stored count may be out of date.
    TDevNodeRecord record = node.record;
    record.childCount = static_cast<std::int32_t>(node.children.size());
    if (device.write(record.encode()) != TDevNodeRecord::kSize)
        return false;
    for (const DevTreeNode &child : node.children) {
        if (!writeNode(child, device))
            return false;
    }
    return true;
}

int countNodes(const std::vector<DevTreeNode> &nodes)
{
    int count = 0;
    for (const DevTreeNode &node : nodes)
        count += 1 + countNodes(node.children);
    return count;
}

// The bytes of a tree file, read piece by piece from an open device so that a large file is never
// held whole.
class DeviceSource {
public:
    explicit DeviceSource(QIODevice &device)
        : m_device(device)
    {
    }
    // The view points into m_block, so the next take() overwrites it; callers must finish with one
    // piece before asking for another. The size test comes first so that a read cannot run past
    // the block.
    std::optional<QByteArrayView> take(qsizetype size)
    {
        if (size > qsizetype(m_block.size()) || m_device.read(m_block.data(), size) != size)
            return std::nullopt;
        return QByteArrayView(m_block.data(), size);
    }
    qsizetype left() const { return qsizetype(m_device.bytesAvailable()); }

private:
    QIODevice &m_device;
    std::array<char, TDevNodeRecord::kSize> m_block{}; // the largest piece ever taken
};

// Reads records one after the other from the part of the file behind the header.
class RecordReader {
public:
    RecordReader(DeviceSource &source, int version)
        : m_source(source), m_size(version == 1 ? TDevNodeRecordV1::kSize : TDevNodeRecord::kSize)
    {
    }

    std::optional<TDevNodeRecord> next()
    {
        const std::optional<QByteArrayView> block = m_source.take(m_size);
        if (!block)
            return std::nullopt;
        // The record size also selects the layout. take() has delivered exactly m_size bytes, and
        // the unchecked dereference relies on that.
        if (m_size == TDevNodeRecordV1::kSize)
            return TDevNodeRecordV1::decode(*block)->toRecord();
        return TDevNodeRecord::decode(*block);
    }

    qsizetype left() const { return m_source.left(); }
    qsizetype recordsLeft() const { return left() / m_size; }

private:
    DeviceSource &m_source;
    qsizetype m_size;
};

// Example: A announces 2 children, and the file holds A, B, C, D, terminator. A goes to the top
// level and opens an entry with 2 left; B lowers it to 1; C lowers it to 0 and closes it; D then
// finds the stack empty and becomes a top-level node; the terminator ends the loop.
DevTreeDecode decodeTree(DeviceSource &source)
{
    DevTreeDecode result;
    const std::optional<QByteArrayView> tag = source.take(kTreeFileTagSize);
    // Comparing 37 bytes takes in the closing NUL, so a longer text that merely starts with the
    // tag does not match.
    if (!tag || std::strncmp(tag->data(), kTreeFileTag, kTreeFileTagSize) != 0) {
        result.problem = QStringLiteral("it is not a device tree file (its tag does not match)");
        return result;
    }
    result.recognised = true;
    const std::optional<QByteArrayView> version = source.take(4);
    if (!version) {
        result.problem = QStringLiteral("it ends before its version number");
        return result;
    }
    result.version = le::getI32(*version, 0);
    RecordReader reader(source, result.version);

    // Children still to read per open node, innermost last. Only the innermost list grows, so
    // the pointers of the outer levels stay valid.
    struct Open {
        std::vector<DevTreeNode> *children;
        std::int32_t left;
        int depth; // of the children
    };
    std::vector<Open> open;
    bool negativeCount = false;
    for (;;) {
        std::optional<TDevNodeRecord> record = reader.next();
        if (!record) {
            result.problem = QStringLiteral("it ends before its terminator record");
            return result;
        }
        std::vector<DevTreeNode> *siblings = &result.tree;
        int image = kImageFreqPoint;
        int depth = 0;
        // The terminator is looked for only when no node is open. A type 0 record below a parent
        // is an ordinary child, which is why TreeFileCanHold() checks the top level alone.
        if (open.empty()) {
            if (record->isTerminator())
                break;
        } else {
            // List and depth are copied out first because the entry may be popped just below. The
            // pop must also precede the push for this node's own children, or the countdown would
            // hit the wrong entry.
            siblings = open.back().children;
            depth = open.back().depth;
            image = record->isFreqPoint() ? kImageFreqPoint : kImageOffline;
            if (--open.back().left == 0)
                open.pop_back();
        }
        const std::int32_t childCount = record->childCount;
        // Older versions kept addresses as typed, leading zeros included.
        record->normaliseAddress();
        siblings->push_back(DevTreeNode{*record, image, {}});
        // Top-level nodes have depth 0, so a node at depth 999 may have children and one at depth
        // 1000 may not. The offending node itself is already in the tree.
        if (childCount > 0 && depth + 1 > kMaxTreeDepth) {
            result.problem = QStringLiteral("it nests devices deeper than %1 levels").arg(kMaxTreeDepth);
            return result;
        }
        // With 1600 bytes left in a version 2 file, a count of 2000000000 reserves room for only 2
        // children. The full count is still pushed, so the shortfall shows up as a missing
        // terminator.
        if (childCount > 0) {
            // Room for the children the record announces, as far as the file can still hold them.
            siblings->back().children.reserve(std::size_t(std::min<qsizetype>(childCount, reader.recordsLeft())));
            open.push_back(Open{&siblings->back().children, childCount, depth + 1});
        } else if (childCount < 0) {
            // The node is kept without children and reading goes on; the problem is reported once
            // the terminator is reached.
            negativeCount = true;
        }
    }
    // A negative count takes precedence over trailing bytes, as only one problem is reported.
    if (negativeCount)
        result.problem = QStringLiteral("a record holds a negative child count");
    else if (reader.left() > 0)
        result.problem = QStringLiteral("it holds %1 bytes after its terminator record").arg(reader.left());
    return result;
}

} // namespace

void UpdateChildCounts(DevTree &tree)
{
    for (DevTreeNode &node : tree) {
        node.record.childCount = static_cast<std::int32_t>(node.children.size());
        UpdateChildCounts(node.children);
    }
}

int CountNodes(const DevTree &tree)
{
    return countNodes(tree);
}

QByteArray EncodeDeviceTree(const DevTree &tree)
{
    // An empty array can only mean refusal: even a tree without nodes encodes to 841 bytes, the
    // 41-byte header and the terminator.
    if (!TreeFileCanHold(tree))
        return {};
    QByteArray out;
    // One record more than there are nodes, for the terminator: 3 nodes take 41 + 4 * 800 = 3241
    // bytes.
    out.reserve(kTreeFileHeaderSize + (countNodes(tree) + 1) * TDevNodeRecord::kSize);
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EncodeDeviceTree(tree, buffer);
    return out;
}

bool TreeFileCanHold(const DevTree &tree)
{
    return std::none_of(tree.begin(), tree.end(), [](const DevTreeNode &node) { return node.record.type == 0; });
}

bool EncodeDeviceTree(const DevTree &tree, QIODevice &device)
{
    // Checked before the first write, so a refused tree leaves the device untouched.
    if (!TreeFileCanHold(tree))
        return false;
    QByteArray header(kTreeFileHeaderSize, '\0');
    // sizeof counts the NUL, so the tag fills bytes 0..36 and the version follows at 37.
    std::memcpy(header.data(), kTreeFileTag, sizeof kTreeFileTag);
    le::putI32(header, kTreeFileTagSize, kTreeFileVersion);
    if (device.write(header) != kTreeFileHeaderSize)
        return false;
    for (const DevTreeNode &node : tree) {
        if (!writeNode(node, device))
            return false;
    }
    return device.write(TDevNodeRecord().encode()) == TDevNodeRecord::kSize;
}

DevTreeDecode DecodeDeviceTree(QByteArrayView bytes)
{
    // Wraps the caller's bytes without copying them; they need to stay valid only during this
    // call, as the decoded records hold their own data.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return DecodeDeviceTree(buffer);
}

DevTreeDecode DecodeDeviceTree(QIODevice &device)
{
    DeviceSource source(device);
    return decodeTree(source);
}

} // namespace orvik
