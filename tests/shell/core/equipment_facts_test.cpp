/*
 * Checks how text typed for a device, and a status reply read from one, are turned into facts: the
 * IP and SMC address checks, the type and subtype taken from a reply, and the device record built
 * from the collected fields. The tests do not depend on each other and share just the fixture. The
 * record comes back as an optional, empty when a field is refused, with the reason written through
 * the second argument.
 */
#include "shell/core/equipment_facts.h"

#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Messages are compared as literal English text, so the language is set before each test instead
// of relying on what an earlier one left.
class EquipmentFacts : public testing::Test {
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
};

TEST_F(EquipmentFacts, IpCheckGivesTheMessagesOfEachPart)
{
    struct Case {
        const char *typed;
        bool accepted;
        const char *message;
        const char *cleaned;
    };
    // An oversized first part gives the message with two blanks, an oversized second part the one
    // with a single blank, and a third or fourth part the general error. Refused text still comes
    // back in cleaned.
    const Case cases[] = {
        {"192.168.1.2", true, "", "192.168.1.2"},
        {" 10.0.0.1 ", true, "", "10.0.0.1"},           // pasted with blanks: cleaned and accepted
        {"192.168.1.300", false, "IP Address Error", "192.168.1.300"},
        {"192.168.300.1", false, "IP Address Error", "192.168.300.1"},
        {"300.1.1.1", false, "IP  <256", "300.1.1.1"},
        {"1.300.1.1", false, "IP <256", "1.300.1.1"},
        {"1.2.3", false, "IP Address Error", "1.2.3"},
        {".1.2.3", false, "IP Address Error", ".1.2.3"},
        {"1.2.3.", false, "IP Address Error", "1.2.3."},
        {"1..2.3", false, "IP Address Error", "1..2.3"},
        {"1.2.3.4567", false, "IP Address Error", "1.2.3.4567"},
        {"255.255.255.255", true, "", "255.255.255.255"},
        {"99.99.99.99", true, "", "99.99.99.99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TAddressCheck check = CheckEquipmentIp(QString::fromLatin1(c.typed));
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.message, QString::fromLatin1(c.message));
        EXPECT_EQ(check.cleaned, QString::fromLatin1(c.cleaned));
    }
}

TEST_F(EquipmentFacts, SmcAddressTakesOneTo255)
{
    EXPECT_EQ(CheckSmcAddress(QStringLiteral("7")), SmcAddressCheck::Accepted);
    EXPECT_EQ(CheckSmcAddress(QStringLiteral("255\r\n")), SmcAddressCheck::Accepted);
    EXPECT_EQ(CheckSmcAddress(QStringLiteral("0")), SmcAddressCheck::OutOfRange);
    EXPECT_EQ(CheckSmcAddress(QStringLiteral("256")), SmcAddressCheck::OutOfRange);
    EXPECT_EQ(CheckSmcAddress(QStringLiteral("1.2")), SmcAddressCheck::NotANumber);
}

TEST_F(EquipmentFacts, DetectedKindReadsTypeAndSubtype)
{
    TDevStatusReply reply;
    reply.typeCode = 0x48;
    reply.hardwareVariant = 0x6000; // top three bits 3
    EXPECT_EQ(DetectedKind(reply).type, 13u);
    EXPECT_EQ(DetectedKind(reply).subtype, 3);
    // The same reply is reused from here on, so hardwareVariant keeps 0x6000 through the later
    // steps.
    reply.typeCode = 0x55;
    EXPECT_EQ(DetectedKind(reply).type, 20u);
    // The low byte is zero, so the type comes from the high byte: 0x9000 gives 0x90.
    reply.typeCode = 0x9000; // 0x90 as it travels
    EXPECT_EQ(DetectedKind(reply).type, 0x90u);
    reply.typeCode = 0x4A;
    reply.subtype = 0x2000; // the subtype word wins over the variant
    EXPECT_EQ(DetectedKind(reply).type, 0x4Au);
    EXPECT_EQ(DetectedKind(reply).subtype, 0x2000);
    reply.subtype = 0;
    // hardwareVariant would still give 3, as it did above; with word30 set it is not consulted.
    reply.word30 = 1; // not all three zero: the subtype word (0) stands
    EXPECT_EQ(DetectedKind(reply).subtype, 0);
}

TEST_F(EquipmentFacts, RecordIsMadeOnlyWhenEveryFieldParses)
{
    TEquipmentFacts facts{TDevClassInfo{0x4A, 0x2000, QStringLiteral("QAM")}, QStringLiteral("Rack 1"),
                          QStringLiteral("10.0.0.7"), QStringLiteral("2007")};
    const std::optional<TDevNodeRecord> record = MakeDeviceRecord(facts);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, 0x4A);
    EXPECT_EQ(record->subtype, 0x2000);
    EXPECT_EQ(record->nameText(), QStringLiteral("Rack 1"));
    EXPECT_EQ(record->ipString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(record->port, 2007);
    EXPECT_EQ(record->childCount, 0);

    QString problem;
    // The other fields stay valid, so the port alone causes the refusal: a stray letter, no text,
    // a value above 65535 and a negative one.
    for (const char *port : {"20x7", "", "70000", "-1"}) {
        facts.portText = QString::fromLatin1(port);
        EXPECT_FALSE(MakeDeviceRecord(facts, &problem)) << port;
        EXPECT_FALSE(problem.isEmpty());
    }
}

} // namespace
} // namespace orvik
