#include "shell/core/device_tree.h"

#include "shell/core/le_bytes.h"

#include <cstring>
#include <optional>

namespace orvik {

namespace {

void encodeNode(const DevTreeNode &node, QByteArray &out)
{
    TDevNodeRecord record = node.record;
    record.childCount = static_cast<std::int32_t>(node.children.size());
    out += record.encode();
    for (const DevTreeNode &child : node.children)
        encodeNode(child, out);
}

int countNodes(const std::vector<DevTreeNode> &nodes)
{
    int count = 0;
    for (const DevTreeNode &node : nodes)
        count += 1 + countNodes(node.children);
    return count;
}

// Reads records one after the other from the part of the file behind the header.
class RecordReader {
public:
    RecordReader(QByteArrayView bytes, int version)
        : m_bytes(bytes), m_pos(kTreeFileHeaderSize), m_v1(version == 1)
    {
    }

    std::optional<TDevNodeRecord> next()
    {
        const qsizetype size = m_v1 ? TDevNodeRecordV1::kSize : TDevNodeRecord::kSize;
        if (m_bytes.size() - m_pos < size)
            return std::nullopt;
        const QByteArrayView block = m_bytes.sliced(m_pos, size);
        m_pos += size;
        if (m_v1)
            return TDevNodeRecordV1::decode(block)->toRecord();
        return TDevNodeRecord::decode(block);
    }

    qsizetype left() const { return m_bytes.size() - m_pos; }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos;
    bool m_v1;
};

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
    QByteArray out(kTreeFileHeaderSize, '\0');
    std::memcpy(out.data(), kTreeFileTag, sizeof kTreeFileTag);
    le::putI32(out, kTreeFileTagSize, kTreeFileVersion);
    out.reserve(out.size() + (countNodes(tree) + 1) * TDevNodeRecord::kSize);
    for (const DevTreeNode &node : tree)
        encodeNode(node, out);
    out += TDevNodeRecord().encode();
    return out;
}

DevTreeDecode DecodeDeviceTree(QByteArrayView bytes)
{
    DevTreeDecode result;
    if (bytes.size() < kTreeFileTagSize
        || std::strncmp(bytes.data(), kTreeFileTag, kTreeFileTagSize) != 0) {
        result.problem = QStringLiteral("it is not a device tree file (its tag does not match)");
        return result;
    }
    result.recognised = true;
    if (bytes.size() < kTreeFileHeaderSize) {
        result.problem = QStringLiteral("it ends before its version number");
        return result;
    }
    result.version = le::getI32(bytes, kTreeFileTagSize);
    RecordReader reader(bytes, result.version);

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
        if (open.empty()) {
            if (record->isTerminator())
                break;
        } else {
            siblings = open.back().children;
            depth = open.back().depth;
            image = record->isFreqPoint() ? kImageFreqPoint : kImageOffline;
            if (--open.back().left == 0)
                open.pop_back();
        }
        const std::int32_t childCount = record->childCount;
        siblings->push_back(DevTreeNode{*record, image, {}});
        if (childCount > 0 && depth + 1 > kMaxTreeDepth) {
            result.problem = QStringLiteral("it nests devices deeper than %1 levels").arg(kMaxTreeDepth);
            return result;
        }
        if (childCount > 0)
            open.push_back(Open{&siblings->back().children, childCount, depth + 1});
        else if (childCount < 0)
            negativeCount = true;
    }
    if (negativeCount)
        result.problem = QStringLiteral("a record holds a negative child count");
    else if (reader.left() > 0)
        result.problem = QStringLiteral("it holds %1 bytes after its terminator record").arg(reader.left());
    return result;
}

} // namespace orvik
