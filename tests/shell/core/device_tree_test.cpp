/*
 * Tests the device tree's file format first, then the file object that stores it on disk. A tree
 * is written as a 41-byte header, its records in pre-order with child counts, and an all-zero
 * record as the end mark. Decoding rebuilds the nesting from those counts and, on damage, returns
 * the nodes read so far together with a problem text. Most decoding tests also repeat the read
 * through a QIODevice, which must agree with the read from memory. The file tests cover the older
 * file name and the hold that keeps a damaged file from being overwritten.
 */
#include "shell/core/device_tree.h"
#include "shell/core/device_tree_file.h"

#include "shell/core/byte_compare.h"
#include "support/test_env.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

using test::SameBytes;

// Leaves record.childCount unset even when children are given. A tree built here therefore needs
// UpdateChildCounts() before it can equal a decoded one.
DevTreeNode node(std::uint8_t type, const char *name, const char *ip = "", int port = 0,
                 std::vector<DevTreeNode> children = {})
{
    DevTreeNode n;
    n.record.type = type;
    n.record.setName(QString::fromUtf8(name));
    n.record.setIp(QString::fromUtf8(ip));
    n.record.port = port;
    n.children = std::move(children);
    return n;
}

// Frequency points A (devices a1, a2) and B (device b1 with a device under it).
DevTree sampleTree()
{
    return {node(100, "A", "", 0, {node(3, "a1", "10.0.0.1", 2007), node(0x4A, "a2", "10.0.0.2", 2008)}),
            node(100, "B", "", 0, {node(0x86, "b1", "10.0.0.3", 2009, {node(9, "deep", "10.0.0.4", 1000)})})};
}

// The 36-character tag is followed by one zero byte, which puts the version at offset 37, and 37 +
// 4 gives the 41 bytes of the header.
QByteArray header(int version)
{
    QByteArray bytes(41, '\0');
    std::memcpy(bytes.data(), "BBAF5C7F_F958_4B02_94A9_EE20D568F505", 36);
    qToLittleEndian<qint32>(version, bytes.data() + 37);
    return bytes;
}

// Reading record by record from a device gives what reading the whole block gives.
void expectSameFromDevice(const QByteArray &bytes, const DevTreeDecode &whole, const char *what)
{
    // QBuffer takes setData() only while it is closed, so the bytes go in before open().
    QBuffer device;
    device.setData(bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const DevTreeDecode piecewise = DecodeDeviceTree(device);
    EXPECT_EQ(piecewise.tree, whole.tree) << what;
    EXPECT_EQ(piecewise.recognised, whole.recognised) << what;
    EXPECT_EQ(piecewise.version, whole.version) << what;
    EXPECT_EQ(piecewise.problem, whole.problem) << what;
}

TEST(DeviceTree, EmptyTreeIsHeaderAndTerminator)
{
    const QByteArray bytes = EncodeDeviceTree({});
    // 41 bytes of header and one 800-byte zero record.
    ASSERT_EQ(bytes.size(), 841);
    EXPECT_TRUE(SameBytes(bytes, header(2) + QByteArray(800, '\0')));
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    EXPECT_TRUE(decoded.ok()) << decoded.problem.toStdString();
    EXPECT_EQ(decoded.version, 2);
    EXPECT_TRUE(decoded.tree.empty());
}

TEST(DeviceTree, WritesPreOrderWithChildCounts)
{
    const QByteArray bytes = EncodeDeviceTree(sampleTree());
    // Six nodes and the terminator make seven records.
    ASSERT_EQ(bytes.size(), 41 + 7 * 800);
    struct Row { const char *name; int childCount; };
    const Row rows[] = {{"A", 2}, {"a1", 0}, {"a2", 0}, {"B", 1}, {"b1", 1}, {"deep", 0}};
    for (int i = 0; i < 6; ++i) {
        // Records follow the header without gaps: "deep", at index 5, starts at 41 + 5 * 800 =
        // 4041.
        const auto record = TDevNodeRecord::decode(QByteArrayView(bytes).sliced(41 + i * 800, 800));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->nameText(), QString::fromUtf8(rows[i].name)) << i;
        // sampleTree() never sets the counts, so the encoder must have taken them from the
        // children.
        EXPECT_EQ(record->childCount, rows[i].childCount) << i;
    }
    EXPECT_TRUE(SameBytes(bytes.last(800), QByteArray(800, '\0')));
}

TEST(DeviceTree, RoundTripsUnchangedWithStartImages)
{
    DevTree tree = sampleTree();
    const QByteArray bytes = EncodeDeviceTree(tree);
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.problem.toStdString();
    // The decoded records carry the counts from the file; without this call the trees would differ
    // in childCount alone.
    UpdateChildCounts(tree);
    EXPECT_EQ(decoded.tree, tree);
    EXPECT_TRUE(SameBytes(EncodeDeviceTree(decoded.tree), bytes));
    expectSameFromDevice(bytes, decoded, "round trip");
    QBuffer written;
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_TRUE(EncodeDeviceTree(tree, written));
    EXPECT_TRUE(SameBytes(written.data(), bytes));

    EXPECT_EQ(decoded.tree[0].image, kImageFreqPoint);
    EXPECT_EQ(decoded.tree[0].children[0].image, kImageOffline);
    EXPECT_EQ(decoded.tree[1].children[0].children[0].image, kImageOffline);
    // A top-level device starts with image 0 as well; a frequency point below the top with 0.
    const DevTree odd = {node(3, "lone", "10.0.0.9", 2007, {node(100, "inner")})};
    const DevTreeDecode oddDecoded = DecodeDeviceTree(EncodeDeviceTree(odd));
    // Both place and type count: "lone" gets this image for being at the top despite its device
    // type, "inner" for its type 100 although it is below.
    EXPECT_EQ(oddDecoded.tree[0].image, kImageFreqPoint);
    EXPECT_EQ(oddDecoded.tree[0].children[0].image, kImageFreqPoint);
}

TEST(DeviceTree, ReadsVersionOneFiles)
{
    // strlen() leaves out the closing zero, so an address may use its whole field. Nothing checks
    // the lengths here: callers must pass text that fits.
    auto v1 = [](std::uint8_t type, const char *name, const char *ip, int port, int children) {
        TDevNodeRecordV1 r;
        r.type = type;
        std::memcpy(r.name.data(), name, std::strlen(name));
        std::memcpy(r.ipText.data(), ip, std::strlen(ip));
        r.port = port;
        r.childCount = children;
        return r.encode();
    };
    // In version 1 the terminator has the old record size too, 284 bytes instead of 800.
    const QByteArray bytes = header(1) + v1(100, "Hall", "", 0, 1) + v1(3, "QAM", "172.16.100.1001", 2007, 0)
        + QByteArray(284, '\0');
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.problem.toStdString();
    EXPECT_EQ(decoded.version, 1);
    ASSERT_EQ(decoded.tree.size(), 1u);
    ASSERT_EQ(decoded.tree[0].children.size(), 1u);
    const TDevNodeRecord &qam = decoded.tree[0].children[0].record;
    EXPECT_EQ(qam.type, 3);
    EXPECT_EQ(qam.subtype, 0);
    // The last part, 1001, has four digits, so this is no valid address; the raw bytes show that
    // conversion neither cuts nor rewrites it.
    EXPECT_EQ(QByteArray(qam.ipText.data(), 16), QByteArray("172.16.100.1001\0", 16));
    EXPECT_EQ(qam.port, 2007);
    expectSameFromDevice(bytes, decoded, "version 1");
}

TEST(DeviceTree, AnyOtherVersionIsReadAsVersionTwo)
{
    QByteArray bytes = EncodeDeviceTree(sampleTree());
    // Only the number in the header changes; the records behind it keep the 800-byte layout.
    qToLittleEndian<qint32>(7, bytes.data() + 37);
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    EXPECT_TRUE(decoded.ok());
    // The version is reported as stored, not as the layout used to read it.
    EXPECT_EQ(decoded.version, 7);
    EXPECT_EQ(CountNodes(decoded.tree), 6);
}

TEST(DeviceTree, DamagedFilesKeepWhatCouldBeRead)
{
    const QByteArray whole = EncodeDeviceTree(sampleTree());
    QByteArray otherTag = whole;
    // Any byte of the tag would do; a mismatch means the data is not recognised and no record is
    // read.
    otherTag[3] = 'x';
    QByteArray negative = whole;
    // The child count sits at offset 284 of a record, here at 4041 + 284 = 4325.
    qToLittleEndian<qint32>(-3, negative.data() + 41 + 5 * 800 + 284); // "deep"
    struct Case { const char *what; QByteArray bytes; bool recognised; int nodesKept; };
    // The cut-off points are counted in records: 41 + 4 * 800 + 10 leaves A, a1, a2 and B whole
    // and ends ten bytes into b1, so four nodes remain. A file of just the tag is already
    // recognised, though its version is missing. The last three cases keep all six nodes and still
    // report a problem, so a full node count alone does not mean an intact file.
    const Case cases[] = {
        {"shorter than the tag", whole.first(20), false, 0},
        {"another tag", otherTag, false, 0},
        {"ends after the tag", whole.first(37), true, 0},
        {"ends inside the first record", whole.first(41 + 400), true, 0},
        {"ends inside a subtree", whole.first(41 + 4 * 800 + 10), true, 4},
        {"no terminator", whole.first(41 + 6 * 800), true, 6},
        {"data after the terminator", whole + QByteArray("junk"), true, 6},
        {"negative child count", negative, true, 6},
    };
    for (const Case &c : cases) {
        const DevTreeDecode decoded = DecodeDeviceTree(c.bytes);
        EXPECT_FALSE(decoded.ok()) << c.what;
        EXPECT_FALSE(decoded.problem.isEmpty()) << c.what;
        EXPECT_EQ(decoded.recognised, c.recognised) << c.what;
        EXPECT_EQ(CountNodes(decoded.tree), c.nodesKept) << c.what;
        expectSameFromDevice(c.bytes, decoded, c.what);
    }
}

TEST(DeviceTree, NestingBeyondTheLimitStopsReading)
{
    QByteArray bytes = header(2);
    TDevNodeRecord record;
    record.type = 3;
    record.childCount = 1;
    // Each record claims one child, giving a single chain. The loop writes kMaxTreeDepth + 2
    // records, one more than may be kept, since the top level counts as depth 0.
    for (int level = 0; level <= kMaxTreeDepth + 1; ++level)
        bytes += record.encode();
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(CountNodes(decoded.tree), kMaxTreeDepth + 1);
}

TEST(DeviceTree, HugeChildCountStopsAtTheEnd)
{
    QByteArray bytes = EncodeDeviceTree({node(100, "A", "", 0, {node(3, "a")})});
    // Makes "A" claim 2,147,483,647 children while the file holds just one and the terminator. The
    // end of the data, not the count, has to end the loop.
    qToLittleEndian<qint32>(0x7FFFFFFF, bytes.data() + 41 + 284);
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    EXPECT_FALSE(decoded.ok());
    // The terminator is read as the second child; nothing is lost and nothing is invented.
    EXPECT_EQ(CountNodes(decoded.tree), 3);
    expectSameFromDevice(bytes, decoded, "huge child count");
}

TEST(DeviceTree, TopLevelTypeZeroIsRefusedRatherThanWrittenAsAnEnd)
{
    // At the top level a type-0 record reads as the terminator: the nodes from there on would be
    // lost at the next start. Below a node it is read by count and stays writable.
    const DevTree refused{node(100, "A"), node(0, "zero", "10.0.0.9", 2007), node(100, "B")};
    // An empty array can only mean refusal, because even an empty tree encodes to 841 bytes.
    EXPECT_TRUE(EncodeDeviceTree(refused).isEmpty());
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    EXPECT_FALSE(EncodeDeviceTree(refused, device));
    // "A" comes before the bad node, yet not even the header is written: the check runs ahead of
    // the first write, so a refused tree leaves no partial output.
    EXPECT_EQ(device.size(), 0);

    // Here the type-0 record comes second and is consumed as the one child "A" announces, so
    // reading goes on to "B".
    DevTree nested{node(100, "A", "", 0, {node(0, "zero", "10.0.0.9", 2007)}), node(100, "B")};
    const DevTreeDecode decoded = DecodeDeviceTree(EncodeDeviceTree(nested));
    EXPECT_TRUE(decoded.ok());
    UpdateChildCounts(nested);
    EXPECT_EQ(decoded.tree, nested);
}

TEST(DeviceTree, AddressesWithLeadingZerosAreReadInTheirPlainForm)
{
    // Padded octets are decimal: 010 becomes 10, not 8 as an octal reading would give.
    const struct {
        const char *stored;
        const char *read;
    } cases[] = {
        {"192.168.001.002", "192.168.1.2"},
        {"010.000.000.005", "10.0.0.5"},
        {"10.0.0.5", "10.0.0.5"},
        {"192.168.1.300", "192.168.1.300"}, // not an address: left for the transport to refuse
        {"7", "7"},                         // the analog modulator's serial address
    };
    for (const auto &c : cases) {
        // Adds the stored text to failure messages, which would otherwise not tell which case
        // failed.
        SCOPED_TRACE(c.stored);
        const DevTreeDecode decoded =
            DecodeDeviceTree(EncodeDeviceTree({node(100, "A", "", 0, {node(3, "a", c.stored, 2007)})}));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.tree[0].children[0].record.ipString(), QLatin1String(c.read));
    }
}

class DeviceTreeFileTest : public testing::Test {
protected:
    // Each test gets an emptied folder under its own name; the Missing state in the first test
    // depends on that.
    void SetUp() override
    {
        m_folder = test::testRoot() + QStringLiteral("/tree-") + QString::fromUtf8(
            testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }
    QString path(const char *name) const { return QDir(m_folder).filePath(QString::fromUtf8(name)); }
    // A file that cannot be opened reads as empty, so comparing with a non-empty encoding also
    // proves that it exists.
    QByteArray contents(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void put(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString m_folder;
};

TEST_F(DeviceTreeFileTest, MissingThenSavedThenLoaded)
{
    DeviceTreeFile file(m_folder);
    DevTree tree;
    EXPECT_EQ(file.load(tree).state, FileState::Missing);
    // A missing file is no damage and puts no hold on writing, so the first save goes through.
    EXPECT_EQ(file.save(sampleTree()), ProtectedFile::WriteResult::Written);
    EXPECT_TRUE(SameBytes(contents("InfoTree03.bin"), EncodeDeviceTree(sampleTree())));
    // A second object has to take the tree from disk; nothing remembered by the first can help it.
    DeviceTreeFile again(m_folder);
    EXPECT_EQ(again.load(tree).state, FileState::Ok);
    EXPECT_EQ(CountNodes(tree), 6);
    EXPECT_FALSE(QDir(m_folder).entryList(QDir::Files).contains(QStringLiteral("InfoTree.bin")));
}

TEST_F(DeviceTreeFileTest, OlderNameIsReadWhenTheNewOneIsMissing)
{
    put("InfoTree.bin", EncodeDeviceTree(sampleTree()));
    DeviceTreeFile file(m_folder);
    DevTree tree;
    EXPECT_EQ(file.load(tree).state, FileState::Ok);
    EXPECT_EQ(CountNodes(tree), 6);
    // loadedFrom() names the file that was read, while path() names the one that is written. After
    // loading the older name the two differ, and saving goes to the new name.
    EXPECT_EQ(file.loadedFrom(), path("InfoTree.bin"));
    EXPECT_EQ(file.save(tree), ProtectedFile::WriteResult::Written);
    EXPECT_EQ(file.path(), path("InfoTree03.bin"));
}

TEST_F(DeviceTreeFileTest, DamagedFileIsHeldUntilTheOperatorChangesTheTree)
{
    // Cuts the file 100 bytes into the fourth record, so A, a1 and a2 survive and B with
    // everything below it is lost.
    const QByteArray damaged = EncodeDeviceTree(sampleTree()).first(41 + 3 * 800 + 100);
    put("InfoTree03.bin", damaged);
    DeviceTreeFile file(m_folder);
    DevTree tree;
    const FileLoadReport report = file.load(tree);
    EXPECT_EQ(report.state, FileState::Damaged);
    EXPECT_TRUE(report.message.contains(QStringLiteral("InfoTree03.bin"))) << report.message.toStdString();
    EXPECT_EQ(CountNodes(tree), 3);
    EXPECT_TRUE(file.writeHeld());

    // The tree in memory holds three of the six nodes. Writing it now would replace the damaged
    // file, and with it whatever could still be recovered, so save() answers Held and leaves the
    // bytes alone.
    EXPECT_EQ(file.save(tree), ProtectedFile::WriteResult::Held);
    EXPECT_TRUE(SameBytes(contents("InfoTree03.bin"), damaged));

    // Lifts the hold: from here on the shortened tree counts as intended and may replace the file.
    file.operatorChanged();
    EXPECT_EQ(file.save(tree), ProtectedFile::WriteResult::Written);
    EXPECT_TRUE(SameBytes(contents("InfoTree03.bin"), EncodeDeviceTree(tree)));
}

TEST_F(DeviceTreeFileTest, UnwritableFolderIsReported)
{
    // SetUp() creates only the parent folder. The save has to fail with a message here, not create
    // the missing folder.
    DeviceTreeFile file(m_folder + QStringLiteral("/missing-folder"));
    EXPECT_EQ(file.save(sampleTree()), ProtectedFile::WriteResult::Failed);
    EXPECT_FALSE(file.lastError().isEmpty());
}

} // namespace
} // namespace orvik
