/*
 * Drives TakeWholePrgTable through the forms in kForms with replies that are whole, cut or too
 * long, and checks that a table is taken completely or not at all. tableReply lays out a reply for
 * a form, and Held is what the caller had before the read. The loops run over kForms, so a form
 * added there must also be laid out correctly by tableReply. The last case checks the message made
 * from a fault.
 */
#include "toolbox/psi/prg_table_take.h"

#include "pages/mux2_table_image.h"
#include "support/exchange_failure_recorder.h"
#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik {
namespace {

// A program with one stream, whose PIDs follow from the number so that records differ: number 2
// gives 0x102 for PMT and PCR and 0x302 for the stream. Only a scrambled program gets an ECM PID.
TPrgInfo tableProgram(quint16 number, bool scrambled)
{
    TPrgInfo p;
    p.channel = 1;
    p.routing = 1;
    p.scrambled = scrambled ? 1 : 0;
    p.pmtPid = quint16(0x100 + number);
    p.programNumber = number;
    p.pcrPid = quint16(0x100 + number);
    p.esCount = 1;
    p.esTypes[0] = 0x02;
    p.esPids[0] = quint16(0x300 + number);
    p.setName("P");
    p.serviceType = 1;
    p.setProvider("X");
    if (scrambled) {
        p.ecmCount = 1;
        p.ecmPids[0] = 0x1F00;
    }
    return p;
}

struct FormCase {
    const char *name;
    PrgTableForm form;
};

const FormCase kForms[] = {
    {"V1", PrgTableForm::TlvV1},       {"V2", PrgTableForm::TlvV2},         {"V3", PrgTableForm::TlvV3},
    {"V4", PrgTableForm::TlvV4},       {"V4 long", PrgTableForm::TlvV4Long}, {"V5", PrgTableForm::TlvV5},
    {"fixed records", PrgTableForm::FixedRecords},
};

// A table of `count` programs (the first scrambled), on channel 1, as the form lays it out. For the
// tag forms `entriesEnd` receives where the entries end (the CA list follows); `announced` is the
// count the header carries.
QByteArray tableReply(PrgTableForm form, int count, int announced, qsizetype *entriesEnd = nullptr)
{
    if (form == PrgTableForm::FixedRecords) {
        test::Mux2TableImage image;
        image.withCa = true;
        image.caRows = {{0x0B00, 0x0050}};
        for (int i = 0; i < count; ++i)
            image.entries.push_back({std::uint16_t(0x100 + i), 0x101, {0x2101}, "P", 1, std::uint16_t(i + 1),
                                     {{std::uint8_t(i == 0), std::uint16_t(i == 0 ? 0x60 : 0)}}});
        QByteArray bytes = image.bytes();
        // The first byte is the count. It is overwritten so that the header can announce more
        // programs than there are records.
        bytes[0] = char(announced);
        if (entriesEnd)
            *entriesEnd = 1 + 36 * qsizetype(count);
        return bytes;
    }
    QByteArray r;
    // The headers differ in where the count stands: offset 8 in the long V4 form, 3 in V5 and 7 in
    // the others. fromHex skips the blank in the text.
    switch (form) {
    case PrgTableForm::TlvV4Long: r = QByteArray::fromHex("47430801000000 00") + char(announced); break;
    case PrgTableForm::TlvV5: r = QByteArray::fromHex("474308") + char(announced); break;
    default: r = QByteArray::fromHex("47430801000000") + char(announced); break;
    }
    for (int i = 0; i < count; ++i) {
        const TPrgInfo p = tableProgram(quint16(i + 1), i == 0);
        // V1 to V3 entries are written without the provider item 0xA5, the later forms with it.
        // The 0xA3 item with ECM PIDs appears for program 1 alone, the scrambled one.
        switch (form) {
        case PrgTableForm::TlvV1:
        case PrgTableForm::TlvV2:
        case PrgTableForm::TlvV3: WritePrgTlvEcm(p, r); break;
        default: WritePrgTlvFull(p, r); break;
        }
    }
    if (entriesEnd)
        *entriesEnd = r.size();
    TCaList ca;
    ca.count = 1;
    ca.caSystemId[0] = 0x0B00;
    ca.emmPid[0] = 0x0050;
    WriteCaListTlv(ca, r);
    return r;
}

// What a caller holds before the read: a list of five programs and a CA list of three pairs.
struct Held {
    std::unique_ptr<TPrgInfoList> list = std::make_unique<TPrgInfoList>();
    TCaList ca;
    Held()
    {
        list->count = 5;
        for (int i = 0; i < 5; ++i)
            list->prg[std::size_t(i)] = tableProgram(quint16(0x40 + i), false);
        // This routing byte lies far past the count of 5, and the third CA pair below lies past
        // the single pair a new table brings. Both show leftovers that the counts alone would
        // hide.
        list->prg[40].routing = 1;
        ca.count = 3;
        ca.caSystemId[2] = 0x0D00;
    }
};

TEST(PrgTableTake, AWholeTableIsTakenInFullAndNothingOfTheListBeforeStays)
{
    for (const FormCase &form : kForms) {
        SCOPED_TRACE(form.name);
        Held held;
        const QByteArray reply = tableReply(form.form, 2, 2);
        ASSERT_EQ(TakeWholePrgTable(reply, form.form, *held.list, &held.ca, 1), PrgTableFault::None);
        EXPECT_EQ(held.list->count, 2u);
        EXPECT_EQ(held.list->prg[1].programNumber, 2u);
        // The old list had five programs and the new table has two, so record 2 must be back at
        // its defaults and not merely be hidden by the smaller count.
        EXPECT_EQ(held.list->prg[2], TPrgInfo{}) << "no record of the longer list before stays";
        EXPECT_EQ(held.list->prg[40].routing, 0) << "no routing byte past the table stays";
        if (form.form == PrgTableForm::TlvV1) {
            EXPECT_EQ(held.ca.count, 3) << "the form carries no CA list: the caller's stays";
        } else {
            ASSERT_EQ(held.ca.count, 1);
            EXPECT_EQ(held.ca.caSystemId[0], 0x0B00);
            EXPECT_EQ(held.ca.caSystemId[2], 0);
        }
        // A table of no programs is whole too: the channel carries none.
        Held none;
        const QByteArray empty = form.form == PrgTableForm::FixedRecords ? test::Mux2TableImage{{}, {}, {}, true}.bytes()
                                                                         : tableReply(form.form, 0, 0);
        EXPECT_EQ(TakeWholePrgTable(empty, form.form, *none.list, &none.ca, 1), PrgTableFault::None);
        EXPECT_EQ(none.list->count, 0u);
    }
}

// Every way a table can come not whole, over every form: the caller's lists stay as they were, to
// the byte, and the fault says why.
TEST(PrgTableTake, ATableNotWholeLeavesTheListsAsTheyWere)
{
    struct Case {
        const char *name;
        std::function<QByteArray(PrgTableForm)> reply;
        PrgTableFault fault;
        // Set when the transfer is reported as broken off although the bytes look whole; the flag
        // alone must then be enough to refuse the table.
        bool cutOnTheWay = false;
    };
    // In the header case the tag forms are cut to 3 bytes, since their count stands at offset 3 or
    // later. The fixed form has its count in byte 0, so it is cut to nothing.
    const Case cases[] = {
        {"empty", [](PrgTableForm) { return QByteArray(); }, PrgTableFault::Empty},
        {"header only, cut before the count",
         [](PrgTableForm form) { return tableReply(form, 2, 2).left(form == PrgTableForm::FixedRecords ? 0 : 3); },
         PrgTableFault::Empty},
        {"cut inside an entry",
         [](PrgTableForm form) {
             qsizetype end = 0;
             const QByteArray whole = tableReply(form, 2, 2, &end);
             return whole.left(end - 5);
         },
         PrgTableFault::Cut},
        {"cut after the entries",
         [](PrgTableForm form) {
             qsizetype end = 0;
             const QByteArray whole = tableReply(form, 2, 2, &end);
             // The entries are complete but the CA list is gone. V1 must report Cut as well,
             // although it does not hand the CA list to the caller.
             return whole.left(end);
         },
         PrgTableFault::Cut},
        {"count larger than the entries", [](PrgTableForm form) { return tableReply(form, 2, 3); },
         PrgTableFault::Cut},
        {"more programs than a list holds",
         [](PrgTableForm form) { return tableReply(form, TPrgInfoList::kMaxPrograms + 1, TPrgInfoList::kMaxPrograms + 1); },
         PrgTableFault::TooMany},
        {"whole, but cut on its way", [](PrgTableForm form) { return tableReply(form, 2, 2); },
         PrgTableFault::CutOnTheWay, true},
    };
    for (const Case &c : cases) {
        for (const FormCase &form : kForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + form.name);
            Held held;
            // Held builds the same content each time, so a second one serves as the state to
            // compare with. It cannot be copied, because its list is behind a unique_ptr.
            const Held before;
            const QByteArray reply = c.reply(form.form);
            EXPECT_EQ(TakeWholePrgTable(reply, form.form, *held.list, &held.ca, 1, c.cutOnTheWay), c.fault);
            EXPECT_TRUE(*held.list == *before.list);
            EXPECT_TRUE(held.ca == before.ca);
        }
    }
}

// The fixed records carry their program numbers in a block of their own: a block with fewer
// numbers than entries would leave the rest at program number 0.
TEST(PrgTableTake, FixedRecordsWithFewerNumbersThanEntriesAreNotTaken)
{
    test::Mux2TableImage image;
    image.entries = {{0x100, 0x101, {0x2101}, "A", 1, 1, {}}, {0x200, 0x201, {0x2201}, "B", 1, 2, {}}};
    QByteArray reply = image.bytes();
    // The number block starts after the count byte and two records, at 1 + 72 = 73. The block put
    // there has length 2, which is one 16-bit number for two entries.
    const qsizetype numbersAt = 1 + 2 * 36;
    reply = reply.left(numbersAt) + QByteArray::fromHex("0002 0001");
    Held held;
    const Held before;
    EXPECT_EQ(TakeWholePrgTable(reply, PrgTableForm::FixedRecords, *held.list, &held.ca, 2),
              PrgTableFault::NumbersShort);
    EXPECT_TRUE(*held.list == *before.list);
}

TEST(PrgTableTake, TheOperatorIsToldOnceNamingTheAddressPageActionAndTable)
{
    test::ExchangeFailureRecorder reports;
    TellPrgTableNotTaken({QStringLiteral("10.0.0.5"), 5000, QStringLiteral("CH Parameters"), QStringLiteral("Output"),
                          QStringLiteral("output programs of CH3")},
                         PrgTableFault::Cut);
    // A fault of None reports nothing, so this second call must leave the recorder at one row.
    TellPrgTableNotTaken({QStringLiteral("10.0.0.5"), 5000, QStringLiteral("CH Parameters"), QStringLiteral("Output"),
                          QStringLiteral("output programs of CH3")},
                         PrgTableFault::None);
    ASSERT_EQ(reports.rows.size(), 1u);
    const TExchangeFailure &row = reports.rows[0];
    EXPECT_EQ(row.ip, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(row.port, 5000);
    // The device name is passed in separately from the recorded row. The text then runs from
    // device and address over page, action and table to the fault and what became of the list.
    const QString message = ExchangeFailureMessage(row, QStringLiteral("MUX-2"));
    EXPECT_EQ(message, QStringLiteral("MUX-2 10.0.0.5:5000, CH Parameters, Output (output programs of CH3): the table "
                                      "came cut: the reply ends inside the table; the list shown was kept and is not "
                                      "written back until a read brings it whole"));
}

} // namespace
} // namespace orvik
