/*
 * Checks the exchange functions by their bytes on the wire: a fake device holds scripted replies,
 * the function under test talks to it, and the test then compares the result code, the filled
 * object and the requests the device recorded. Scrambler sections depend on call order, because a
 * write reuses the header kept from an earlier read of the same table kind. The mux tests cover a
 * single 32-bit value and a block moved in pieces, where each piece must be answered before the
 * next is sent. Failed exchanges are checked as closely as good ones, including what stays
 * unchanged afterwards.
 */
#include "toolbox/psi/ca_list_exchange.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/isdb_mux_exchange.h"
#include "toolbox/psi/scrambler_sections.h"

#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/psi/hex_bytes.h"
#include "toolbox/transport/exchange_report.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

using test::FakeDatagram;
using test::FakeDevice;
using test::FakeSelection;
using test::hexBytes;
using test::sameBytes;

TEST(SendCaList, SendsTheCaItemBehindItsLength)
{
    FakeDevice device;
    device.echoWith(QByteArray("G\x4A\x07", 3), {});
    TCaList ca;
    ca.count = 2;
    ca.caSystemId[0] = 0x0B00;
    ca.emmPid[0] = 0x0101;
    ca.caSystemId[1] = 0x0604;
    ca.emmPid[1] = 0x1FF0;
    // The 18 bytes are 8 bytes up to the item, the item's tag A4 and length 08, and two pairs of 4
    // bytes, high byte first. The 0A further ahead counts the whole item: 2 + 8 = 10.
    EXPECT_EQ(SendCaList('G', 0x4A, 0x07, device.ip(), device.port(), 3, ca), 18);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(sameBytes(device.lastRequest(),
                          hexBytes("47 4A 07 03 00 0A 00 00 A4 08 0B 00 01 01 06 04 1F F0")));

    // 64 pairs do not fit the item: nothing is sent.
    ca.count = 64;
    // The item's length is a single byte: 64 pairs of 4 bytes make 256, one more than it can hold,
    // while 63 pairs make 252.
    EXPECT_EQ(SendCaList('G', 0x4A, 0x07, device.ip(), device.port(), 3, ca), -1);
    EXPECT_EQ(device.requestCount(), 1u);
}

// Shares one device, one selection and one reply header among the scrambler tests. The kept
// headers outlive a single call, so they are cleared on both sides of each test; otherwise a read
// in one test would let a write in another succeed.
class ScramblerSections : public ::testing::Test {
protected:
    void SetUp() override { KeptScramblerHeaders() = {}; }
    void TearDown() override { KeptScramblerHeaders() = {}; }

    // Builds a 27-byte section: 12 bytes up to and including program_info_length, a 6-byte
    // descriptor, a 5-byte stream loop and the 4-byte CRC, which Write leaves to the caller to
    // append.
    static QByteArray pmtSection()
    {
        CPmt p;
        p.programNumber = 0x0011;
        p.versionNumber = 2;
        p.currentNextIndicator = 1;
        p.pcrPid = 0x0100;
        TTSDescItem ca;
        ca.tag = 9;
        ca.length = 4;
        ca.data = {0x0B, 0x00, 0xE1, 0x23};
        p.descriptors.append(ca);
        const QByteArray loop = hexBytes("02 E1 00 F0 00");
        std::memcpy(p.esLoop.data(), loop.constData(), size_t(loop.size()));
        p.esLoopLength = quint16(loop.size());
        QByteArray s;
        p.Write(s);
        AppendCrc32Mpeg2(s);
        return s;
    }

    FakeDevice device;
    // Must stay declared after device, since members are built in that order and this one takes
    // its address and port. The scrambler calls are given only an address and fail when nothing is
    // selected.
    FakeSelection selection{device.ip(), device.port()};
    // The first five bytes repeat the PMT read request for program 0x11; the five after them exist
    // only in the reply, so finding them in a write proves that the header was kept.
    const QByteArray header = hexBytes("47 40 08 00 11 AA BB CC DD EE");
};

TEST_F(ScramblerSections, PmtReadThenWriteReusesTheKeptHeader)
{
    device.reply(ScramblerPmtReadRequest(0x11), header + pmtSection() + QByteArray(30, char(0xFF)));
    CPmt pmt;
    const int n = GetScramblerPmt(pmt, 0x11, device.ip());
    // The result counts the whole datagram, including the 30 filler bytes behind the section, not
    // just the bytes that were parsed.
    EXPECT_EQ(n, 10 + pmtSection().size() + 30);
    EXPECT_TRUE(sameBytes(device.lastRequest(), hexBytes("47 40 08 00 11")));
    EXPECT_EQ(pmt.programNumber, 0x11);
    ASSERT_EQ(pmt.descriptors.size(), 1);

    // Add a descriptor, write: the section goes out behind the kept header with byte 2 = 0x09.
    TTSDescItem extra;
    extra.tag = 9;
    extra.length = 4;
    extra.data = {0x06, 0x04, 0xE1, 0x24};
    pmt.descriptors.append(extra);
    ASSERT_EQ(SendScramblerPmt(pmt, device.ip()), 0);
    // No reply is scripted for the write, so its result 0 does not show that the datagram has
    // arrived; wait for it before looking at the last request.
    ASSERT_TRUE(device.waitForRequests(2));
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), kScramblerDatagramSize);
    EXPECT_TRUE(sameBytes(sent.left(10), hexBytes("47 40 09 00 11 AA BB CC DD EE")));
    const int sectionSize = 3 + pmt.sectionLength;
    // The write brings the object's own length fields up to date: two descriptors of 2 + 4 bytes
    // give 12, where the read had left 6. That is why sectionLength can be used to find the
    // section's end.
    EXPECT_EQ(pmt.programInfoLength, 12);
    // Running this CRC over data followed by its own CRC gives 0, so one comparison covers both
    // the section and its last four bytes.
    EXPECT_EQ(Crc32Mpeg2(sent.mid(10, sectionSize)), 0u) << "section with its CRC";
    EXPECT_EQ(sent.mid(10 + sectionSize), QByteArray(kScramblerDatagramSize - 10 - sectionSize, char(0xFF)));
    CPmt back;
    ASSERT_TRUE(back.Read(sent.mid(10, sectionSize)));
    EXPECT_EQ(back, pmt);
}

TEST_F(ScramblerSections, BadRepliesAndRefusedWrites)
{
    CPmt pmt;
    // A marker value: if a failed read touched the object, 99 would be gone.
    pmt.programNumber = 99;

    // No read yet: the write is refused and nothing goes out.
    EXPECT_EQ(SendScramblerPmt(pmt, device.ip()), kScramblerNoHeader);
    EXPECT_EQ(device.requestCount(), 0u);

    struct Case {
        const char *what;
        QByteArray reply;
        int result;
    };
    QByteArray damaged = header + pmtSection();
    // Offset 11 of the section is the low byte of program_info_length. It goes from 6 to 64, far
    // beyond a section of 27 bytes.
    damaged[10 + 11] = char(0x40); // program_info_length past the section
    const Case cases[] = {
        {"not a G reply", hexBytes("48") + header.mid(1) + pmtSection(), kScramblerNotG},
        {"shorter than the header", header.left(6), kScramblerShortReply},
        {"damaged section", damaged, kScramblerBadSection},
        {"section cut", header + pmtSection().left(14), kScramblerBadSection},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the reply of the previous case, as every case answers the same request.
        device.clearScript();
        device.reply(ScramblerPmtReadRequest(0x11), c.reply);
        EXPECT_EQ(GetScramblerPmt(pmt, 0x11, device.ip()), c.result);
        EXPECT_EQ(pmt.programNumber, 99) << "the object is kept";
        EXPECT_FALSE(KeptScramblerHeaders().pmt.has_value()) << "no header is kept";
    }

    // No reply at all.
    device.clearScript();
    device.silence(ScramblerPmtReadRequest(0x11));
    EXPECT_EQ(GetScramblerPmt(pmt, 0x11, device.ip()), -1);

    // A good read keeps the header; a later non-G reply keeps that header.
    device.clearScript();
    device.reply(ScramblerPmtReadRequest(0x11), header + pmtSection());
    ASSERT_GT(GetScramblerPmt(pmt, 0x11, device.ip()), 0);
    device.clearScript();
    device.reply(ScramblerPmtReadRequest(0x11), hexBytes("00 01 02"));
    EXPECT_EQ(GetScramblerPmt(pmt, 0x11, device.ip()), kScramblerNotG);
    ASSERT_TRUE(KeptScramblerHeaders().pmt.has_value());
    EXPECT_EQ(KeptScramblerHeaders().pmt->at(5), 0xAA);

    // A section longer than the datagram is refused, not cut.
    const size_t before = device.requestCount();
    TTSDescItem big;
    big.tag = 0x80;
    big.length = 200;
    // Adds 2 + 200 bytes to the 27-byte section. The resulting 229 bytes do not fit behind the
    // 10-byte header, and the request count shows that the refusal comes before sending.
    pmt.descriptors.append(big);
    EXPECT_EQ(SendScramblerPmt(pmt, device.ip()), kScramblerSectionTooLong);
    EXPECT_EQ(device.requestCount(), before);
    EXPECT_FALSE(ScramblerResultText(kScramblerSectionTooLong).isEmpty());

    // The PMT header does not serve a CAT write.
    EXPECT_EQ(SendScramblerPmtV1(TCA_section{}, device.ip()), kScramblerNoHeader);
}

TEST_F(ScramblerSections, CatReadAndWrite)
{
    TCA_section cat;
    cat.versionNumber = 1;
    TCA_desc d;
    d.caSystemId = 0x0B00;
    d.caPid = 0x0123;
    cat.descriptors.append(d);
    // Counts what follows the length field: 5 fixed bytes, one 6-byte descriptor and the 4 CRC
    // bytes, which are included although they are appended only after encoding.
    cat.sectionLength = 15;
    QByteArray section;
    ASSERT_TRUE(cat.encodeSection(section));
    AppendCrc32Mpeg2(section);

    device.reply(ScramblerCatReadRequest(), header + section);
    TCA_section read;
    EXPECT_EQ(GetScramblerPmtV1(read, device.ip()), 10 + section.size());
    EXPECT_TRUE(sameBytes(device.lastRequest(), hexBytes("47 40 08 00 01")));
    EXPECT_EQ(read, cat);

    ASSERT_EQ(SendScramblerPmtV1(read, device.ip()), 0);
    ASSERT_TRUE(device.waitForRequests(2));
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), kScramblerDatagramSize);
    // The CAT request ended in 00 01 but the scripted reply carries 00 11, and 00 11 is what goes
    // out: the header comes from the reply, with only byte 2 changed from 08 to 09.
    EXPECT_TRUE(sameBytes(sent.left(10 + section.size()), hexBytes("47 40 09 00 11 AA BB CC DD EE") + section));

    // Nothing selected in the device tree: no exchange.
    InstallSelectionProvider(nullptr);
    EXPECT_EQ(GetScramblerPmtV1(read, device.ip()), -1);
    InstallSelectionProvider(&selection);
}

TEST(IsdbMuxExchange, TableSpeedAndNitBlockTransfers)
{
    FakeDevice device;
    // The speed follows the echoed request low byte first: 10 27 00 00 is 0x2710, or 10000.
    device.echoWith(hexBytes("47 89 22 01 02"), hexBytes("10 27 00 00"));
    quint32 speed = 7;
    ASSERT_TRUE(GetTableSpeed(device.ip(), device.port(), 1, 2, speed));
    EXPECT_EQ(speed, 10000u);
    // This reply does not begin with the request's bytes, so it counts as a refusal although it is
    // long enough to hold a value.
    device.reply(hexBytes("47 89 22 01 03"), hexBytes("FF FF FF FF 00 00 00 00 00"));
    speed = 7;
    EXPECT_FALSE(GetTableSpeed(device.ip(), device.port(), 1, 3, speed));
    EXPECT_EQ(speed, 7u) << "a refusal leaves the value";

    device.echoWith(hexBytes("47 89 23"), {});
    EXPECT_EQ(SetTableSpeed(device.ip(), device.port(), 1, 2, 10000), 9);
    EXPECT_TRUE(sameBytes(device.lastRequest(), hexBytes("47 89 23 01 02 10 27 00 00")));

    // The device serves the block piece by piece from the offset asked for.
    TIsdbNitBlock source;
    // Neighbouring pieces must differ for a misplaced one to show. The piece at offset 200 starts
    // with 1400 mod 256 = 120, and the start values do not repeat within the 22 pieces.
    for (int i = 0; i < kIsdbNitBlockSize; ++i)
        source[size_t(i)] = quint8(i * 7);
    device.onPrefix(hexBytes("47 89 24 05"), [&](const QByteArray &request) {
        quint32 offset = 0;
        // Bytes 4 to 7 of the request hold the offset and bytes 8 to 11 the length, both low byte
        // first; the plain copy relies on a little-endian host.
        std::memcpy(&offset, request.constData() + 4, 4);
        const qsizetype n = std::min<qsizetype>(200, kIsdbNitBlockSize - qsizetype(offset));
        return std::vector<FakeDatagram>{
            FakeDatagram(request.left(12) + QByteArray(reinterpret_cast<const char *>(source.data()) + offset, n))};
    });
    TIsdbNitBlock block;
    ASSERT_TRUE(ReadIsdbNitBlock(device.ip(), device.port(), 5, block));
    EXPECT_EQ(block, source);
    // The last request starts at 0x1068 = 4200 and still asks for 200 bytes, though only 68
    // remain; the shorter answer is accepted.
    EXPECT_TRUE(sameBytes(device.lastRequest(), hexBytes("47 89 24 05 68 10 00 00 C8 00 00 00")));

    // A device that stops answering leaves the rest of the block zero.
    device.clearScript();
    int served = 0;
    device.onPrefix(hexBytes("47 89 24 06"), [&](const QByteArray &request) {
        // Two pieces are served, bytes 0 to 399. The block still holds the earlier read, with 240
        // at index 400, so the zero checked there shows that old content is cleared.
        if (++served > 2)
            return std::vector<FakeDatagram>{};
        return std::vector<FakeDatagram>{FakeDatagram(request.left(12) + QByteArray(200, 'd'))};
    });
    EXPECT_FALSE(ReadIsdbNitBlock(device.ip(), device.port(), 6, block));
    EXPECT_EQ(block[399], 'd');
    EXPECT_EQ(block[400], 0);

    // The write goes out in 22 pieces, the last of 68 bytes, each once the one before was echoed.
    device.clearScript();
    device.clearRequests();
    device.onPrefix(hexBytes("47 89 25 05"), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{FakeDatagram(request.left(12))};
    });
    EXPECT_TRUE(WriteIsdbNitBlock(device.ip(), device.port(), 5, source));
    const auto requests = device.requests();
    // 21 full pieces cover 4200 bytes and the last carries 68, so the block has 4268. Unlike a
    // read, a write gives the true length of its last piece, 0x44.
    ASSERT_EQ(requests.size(), 22u);
    EXPECT_EQ(requests.back().size(), 12 + 68);
    EXPECT_TRUE(sameBytes(requests.back().left(12), hexBytes("47 89 25 05 68 10 00 00 44 00 00 00")));
    QByteArray joined;
    for (const QByteArray &r : requests)
        joined += r.mid(12);
    EXPECT_EQ(joined, QByteArray(reinterpret_cast<const char *>(source.data()), kIsdbNitBlockSize));

    // A piece the device does not echo stops the write: nothing after it goes, and one row names
    // what went and what did not.
    device.clearScript();
    device.clearRequests();
    device.onPrefix(hexBytes("47 89 25 05"), [](const QByteArray &request) {
        if (request.mid(4, 4) == hexBytes("C8 00 00 00"))
            return std::vector<FakeDatagram>{}; // the second piece gets no echo
        return std::vector<FakeDatagram>{FakeDatagram(request.left(12))};
    });
    QStringList rows;
    const ExchangeFailureCollector previous = SetExchangeFailureCollector(
        [&rows](const TExchangeFailure &failure, bool told) {
            if (told)
                rows << failure.page + QStringLiteral(": ") + failure.detail;
        });
    EXPECT_FALSE(WriteIsdbNitBlock(device.ip(), device.port(), 5, source));
    // The collector refers to the local rows, so it has to be replaced before this test returns.
    SetExchangeFailureCollector(previous);
    // Two requests mean that the unanswered piece was neither repeated nor followed by a third.
    EXPECT_EQ(device.requests().size(), 2u);
    ASSERT_EQ(rows.size(), 1);
    // Ranges are inclusive. Only the start of the row is compared, so whatever follows the first
    // unsent range is left open.
    EXPECT_TRUE(rows.front().startsWith(QStringLiteral("NIT: NIT bytes 200 to 399: no reply; written: NIT bytes 0 to 199; not sent: NIT bytes 400 to 599")))
        << rows.front().toStdString();
}

} // namespace
} // namespace orvik
