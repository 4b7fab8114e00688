// Stored inputs that once lost data or ran into undefined behaviour, each taken through the readers
// and writers the program uses on it: what is read keeps every entry, what is written reads back to
// the same entries, and writing it again changes no byte. (The test runs under the sanitizers,
// which stop it at anything undefined.)

#include "editors/core/nit_tree.h"
#include "shell/core/byte_compare.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "shell/core/device_tree.h"
#include "shell/core/settings_image.h"
#include "shell/core/user_accounts.h"
#include "shell/core/user_administration.h"
#include "shell/core/user_password.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace orvik {
namespace {

using test::SameBytes;

struct StoredInputCase {
    const char *what;
    QByteArray stored;                                       // as found on disk or sent by a device
    std::function<QStringList(QByteArrayView)> readStored;   // the entries the program reads from it
    std::function<QByteArray(QByteArrayView)> carry;         // read, pass through the program, write
    std::function<QStringList(QByteArrayView)> readWritten;  // the entries read back from what was written
    std::function<QByteArray(QByteArrayView)> rewrite;       // what was written, read and written again
    QStringList expected;                                    // the entries of the stored input
    QStringList expectedWritten = expected;                  // the same entries as written
    bool writtenAsStored = false;                            // written back byte for byte
};

// ---- Device tree: the legacy settings image and the tree file it becomes ----

void listTree(const DevTree &tree, int depth, QStringList &out)
{
    for (const DevTreeNode &node : tree) {
        out << QString(depth * 2, QLatin1Char(' '))
                   + QStringLiteral("%1 %2 %3:%4")
                         .arg(node.record.nameText())
                         .arg(node.record.type)
                         .arg(node.record.ipString())
                         .arg(node.record.port);
        listTree(node.children, depth + 1, out);
    }
}

QStringList listTree(const DevTree &tree)
{
    QStringList out;
    listTree(tree, 0, out);
    return out;
}

QStringList readTreeFile(QByteArrayView bytes)
{
    const DevTreeDecode decoded = DecodeDeviceTree(bytes);
    QStringList out = listTree(decoded.tree);
    if (!decoded.ok())
        out << QStringLiteral("damaged: ") + decoded.problem;
    return out;
}

// Count, types, 0x01-ended IP texts and names, and ports of the legacy device arrays.
QByteArray legacySettingsImage(const std::vector<int> &types, const char *ipTexts, const char *names,
                               const std::vector<int> &ports)
{
    QByteArray bytes(TSettingsImage::kSize, '\0');
    qToLittleEndian<qint32>(qint32(types.size()), bytes.data());
    for (std::size_t i = 0; i < types.size(); ++i) {
        qToLittleEndian<qint32>(types[i], bytes.data() + 4 + 4 * i);
        qToLittleEndian<qint32>(ports[i], bytes.data() + 5272 + 4 * i);
    }
    std::memcpy(bytes.data() + 404, ipTexts, std::strlen(ipTexts));
    std::memcpy(bytes.data() + 2452, names, std::strlen(names));
    return bytes;
}

StoredInputCase legacyImageWithTypeZeroFirst()
{
    StoredInputCase c;
    c.what = "legacy settings image with a type-0 entry before the first frequency point";
    c.stored = legacySettingsImage({0, 100, 3, 0x86, 0}, "9.9.9.9\x01" "10.0.0.5\x01" "10.0.0.6\x01" "8.8.8.8\x01",
                                   "junk\x01" "Hall\x01" "QAM 1\x01" "IPQAM\x01" "late junk\x01",
                                   {2007, 0, 2010, 2011, 2007});
    c.readStored = [](QByteArrayView bytes) {
        return listTree(ImportLegacyDevices(TSettingsImage::fromFileBytes(bytes)));
    };
    c.carry = [](QByteArrayView bytes) {
        return EncodeDeviceTree(ImportLegacyDevices(TSettingsImage::fromFileBytes(bytes)));
    };
    c.readWritten = readTreeFile;
    c.rewrite = [](QByteArrayView bytes) { return EncodeDeviceTree(DecodeDeviceTree(bytes).tree); };
    c.expected = {QStringLiteral("Hall 100 :0"), QStringLiteral("  QAM 1 3 10.0.0.5:2010"),
                  QStringLiteral("  IPQAM 134 10.0.0.6:2011")};
    c.expectedWritten = c.expected;
    return c;
}

// ---- User file: read, taken through the user administration's commit, written ----

QStringList readUserFile(QByteArrayView stored)
{
    const TUserFile users = TUserFile::decodeLeading(FromTextMode(stored));
    QStringList out;
    for (int k = 0; k < users.usedCount(); ++k) {
        const TUserFile::Field &name = users.UserNames[std::size_t(k)];
        const TUserFile::Field &password = users.Passwords[std::size_t(k)];
        out << QStringLiteral("%1 level %2 %3")
                   .arg(name.hasTextLength() ? QStringLiteral("'%1'").arg(users.userName(k)) : QStringLiteral("garbled"))
                   .arg(users.Levels[std::size_t(k)])
                   .arg(IsPasswordDigest(password) ? QStringLiteral("digest")
                        : password.hasTextLength() ? QStringLiteral("clear") : QStringLiteral("garbled"));
    }
    return out;
}

// The dialog's Confirm as the signed-in user (LastUser): commit when the list allows it, then write.
QByteArray carryUserFile(QByteArrayView stored)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QLatin1String(kUserFileName));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(stored.data(), stored.size()) != stored.size())
            return {};
    }
    UserAccounts accounts(path);
    accounts.load(DefaultAccount{QStringLiteral("plorv"), MakePasswordDigest(QStringLiteral("plorv")), 1});
    const UserAdministration admin(accounts, accounts.image().userName(accounts.selectedUser()));
    admin.commit(accounts);
    accounts.save();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray userFile(const std::function<void(TUserFile &)> &fill, const QByteArray &after = {})
{
    TUserFile users;
    fill(users);
    return ToTextMode(users.encode()) + after;
}

StoredInputCase userFileCase(const char *what, QByteArray stored, QStringList expected, QStringList written)
{
    return StoredInputCase{what,          std::move(stored), readUserFile,        carryUserFile, readUserFile,
                           carryUserFile, std::move(expected), std::move(written)};
}

// ---- NIT section read from a device: its tree, and the section built again from the tree ----

void listNitNode(const NitTreeNode &node, int depth, QStringList &out)
{
    out << QString(depth * 2, QLatin1Char(' ')) + node.caption();
    for (const NitTreeNode &child : node.children)
        listNitNode(child, depth + 1, out);
}

QStringList readNitSection(QByteArrayView bytes)
{
    const NitTreeParse parsed = NitTree::parseSection(bytes.toByteArray());
    if (!parsed.error.isEmpty())
        return {QStringLiteral("damaged: ") + parsed.error};
    QStringList out;
    listNitNode(parsed.section, 0, out);
    return out;
}

QByteArray rebuildNitSection(QByteArrayView bytes)
{
    const NitTreeParse parsed = NitTree::parseSection(bytes.toByteArray());
    return parsed.error.isEmpty() ? NitTree::buildSection(parsed.section).bytes : QByteArray();
}

// Satellite and cable delivery descriptors shorter than their 11 bytes, as some devices send them.
StoredInputCase nitWithShortDeliveryDescriptors()
{
    const QByteArray network = QByteArray::fromHex("4303112233" "4400");
    const QByteArray stream = QByteArray::fromHex("00110022F00C" "440A04745000FFF203006875");
    QByteArray section = QByteArray::fromHex("40F0000101C10000");
    section += char(0xF0);
    section += char(network.size());
    section += network;
    section += char(0xF0);
    section += char(stream.size());
    section += stream;
    section[2] = char(section.size() - 3 + 4);
    AppendCrc32Mpeg2(section);

    StoredInputCase c;
    c.what = "NIT section with short satellite and cable delivery descriptors";
    c.stored = section;
    c.readStored = readNitSection;
    c.carry = rebuildNitSection;
    c.readWritten = readNitSection;
    c.rewrite = rebuildNitSection;
    // Kept raw under their own tags, and written back as read.
    c.expected = {QStringLiteral("section"),
                  QStringLiteral("  network_id: 0x0101"),
                  QStringLiteral("  network_descriptors"),
                  QStringLiteral("    other descriptor(descriptor_tag:0x43)"),
                  QStringLiteral("      "),
                  QStringLiteral("    other descriptor(descriptor_tag:0x44)"),
                  QStringLiteral("      "),
                  QStringLiteral("  transport_streams"),
                  QStringLiteral("    transport_stream_id: 0x0011"),
                  QStringLiteral("      orignal_network_id: 0x0022"),
                  QStringLiteral("      network_descriptors"),
                  QStringLiteral("        other descriptor(descriptor_tag:0x44)"),
                  QStringLiteral("          ")};
    c.expectedWritten = c.expected;
    c.writtenAsStored = true;
    return c;
}

std::vector<StoredInputCase> cases()
{
    const auto twoUsersAndOneEmptyName = [](TUserFile &users) {
        users.UserNames[0].setText("admin");
        users.Passwords[0] = MakePasswordDigest(QStringLiteral("adminpw"));
        users.Levels[0] = 1;
        users.UserNames[1].setText("");
        users.Passwords[1] = MakePasswordDigest(QStringLiteral("x"));
        users.UserNames[2].setText("op");
        users.Passwords[2].setText("oppw");
        users.UserCount = 3;
    };
    const auto garbledName = [&](TUserFile &users) {
        twoUsersAndOneEmptyName(users);
        users.UserNames[1].length = 0x55;
    };
    const QStringList withEmptyName{QStringLiteral("'admin' level 1 digest"), QStringLiteral("'' level 0 digest"),
                                    QStringLiteral("'op' level 0 clear")};
    QStringList withGarbledName = withEmptyName;
    withGarbledName[1] = QStringLiteral("garbled level 0 digest");
    return {
        legacyImageWithTypeZeroFirst(),
        nitWithShortDeliveryDescriptors(),
        // The damage (bytes after the record) holds the file until the commit, which writes it; the
        // old clear-text password is then stored as a digest.
        userFileCase("user file with an empty name, damaged after its record",
                     userFile(twoUsersAndOneEmptyName, QByteArray("\x00\x01", 2)), withEmptyName,
                     QStringList(withEmptyName).replaceInStrings(QStringLiteral(" clear"), QStringLiteral(" digest"))),
        // A garbled entry keeps the commit from taking the list: the file stays as it was.
        userFileCase("user file whose name length is garbled", userFile(garbledName), withGarbledName,
                     withGarbledName),
    };
}

TEST(StoredInputRoundTrip, NothingIsLostAndWhatIsWrittenReadsBack)
{
    for (const StoredInputCase &c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.readStored(c.stored), c.expected);
        const QByteArray written = c.carry(c.stored);
        ASSERT_FALSE(written.isEmpty());
        if (c.writtenAsStored) {
            EXPECT_TRUE(SameBytes(written, c.stored));
        }
        EXPECT_EQ(c.readWritten(written), c.expectedWritten);
        EXPECT_TRUE(SameBytes(c.rewrite(written), written));
    }
}

} // namespace
} // namespace orvik
