/*
 * Checks the parsers for semicolon-separated program lists, whose programs are comma-separated
 * sub-fields with percent-coded names and a counted run of streams. Text is first cut out of its
 * frame, then split into fields, then parsed into a channel. Malformed fields throw
 * ConversionError, while too many programs or streams are cut to the limit without an error.
 */
#include "panels/core/d80_programs.h"

#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

// One input program field: id 7, routed, name "P1", number 0x10, type 1, provider "AB", PMT 0x100,
// PCR 0x101, then the stream part.
QString D80TestInputProgram(const QString &streams)
{
    return QStringLiteral("7,1,0,%50%31,16,1,%41%42,256,257,") + streams;
}

} // namespace

TEST(D80Lists, Grammar)
{
    // Input lists.
    {
        TVeskInputCh ch;
        // Filled beforehand to show that parsing replaces earlier programs instead of appending to
        // them.
        ch.programs.resize(3);
        ParseInputChannelList(u"x;1;lbl;0;0;0;0;:", ch);
        EXPECT_TRUE(ch.programs.empty());
        EXPECT_EQ(ch.label, QStringLiteral("lbl"));
    }
    {
        TVeskInputCh ch;
        // The seventh field reads as 5.5 because text after the number is ignored there. The
        // stream part is a count and then type and PID pairs: 2 streams, 2/256 and 4/257. The lone
        // colon ends the list, so "9,9" is not taken as a broken program.
        ParseInputChannelList(QStringLiteral("x;1;lbl;2;3;4;5.5junk;") + D80TestInputProgram(u"2,2,256,4,257"_qs) +
                                  QStringLiteral(";:;9,9"),
                              ch);
        EXPECT_EQ(ch.value1, 4.0);
        EXPECT_EQ(ch.value2, 5.5);
        ASSERT_EQ(ch.programs.size(), 1u);
        const TVeskInputProgram &p = ch.programs[0];
        EXPECT_EQ(p.programId, 7);
        EXPECT_EQ(p.name, QStringLiteral("P1"));
        EXPECT_EQ(p.provider, QStringLiteral("AB"));
        EXPECT_EQ(p.pcrPid, 257);
        ASSERT_EQ(p.streams.size(), 2u);
        EXPECT_EQ(p.streams[0].type, 2);
        EXPECT_EQ(p.streams[0].pid, 256);
        EXPECT_EQ(p.streams[1].type, 4);
        EXPECT_EQ(p.streams[1].pid, 257);
    }
    // The output list's rates field and an output program.
    {
        TD80OutputCh out;
        // One field holds both rates, split at the slash. The program has eleven sub-fields, the
        // last being the stream count, here 0.
        ParseOutputProgramList(u"x;1;2;3;4;12.5/13;5,0,%50%31,3,2,16,1,,256,257,0;:", out);
        EXPECT_EQ(out.value1, 12.5);
        EXPECT_EQ(out.value2, 13.0);
        ASSERT_EQ(out.programs.size(), 1u);
        EXPECT_EQ(out.programs[0].handle, 5);
        EXPECT_EQ(out.programs[0].sourceChannel, 3);
        EXPECT_EQ(out.programs[0].outputTs, 2);
        EXPECT_TRUE(out.programs[0].provider.isEmpty()); // an empty name field
    }

    // Lists that end the read through the conversion error.
    const char *badInputs[] = {
        "x;1;lbl;0;0;0",                              // fewer than seven fields
        "x;1;lbl;0;zero;0;0",                         // a bad number
        "x;1;lbl;0;0;0;0;7,1,0,%41,16,1,%41,256",     // a program of fewer than ten sub-fields
        "x;1;lbl;0;0;0;0;7,1,0,%41,16,1,%41,256,257,2,2,256,4", // fewer stream fields than counted
        "x;1;lbl;0;0;0;0;7,1,0,%4G,16,1,%41,256,257,0",         // a name part that is not hexadecimal
    };
    for (const char *text : badInputs) {
        TVeskInputCh ch;
        EXPECT_THROW(ParseInputChannelList(QString::fromLatin1(text), ch), ConversionError) << text;
    }
    // In turn: a rates field without a slash, a rate that is not a number, and a program with ten
    // sub-fields because its stream count is missing.
    for (const char *text : {"x;1;2;3;4;12.5", "x;1;2;3;4;a/13", "x;1;2;3;4;1/2;5,0,%41,3,2,16,1,,256,257"}) {
        TD80OutputCh out;
        EXPECT_THROW(ParseOutputProgramList(QString::fromLatin1(text), out), ConversionError) << text;
    }
}

TEST(D80Lists, NamesAndSplitting)
{
    struct NameCase { const char *field; const char *name; };
    // Text before the first percent sign is dropped, so "P1" gives nothing. A zero code ends the
    // name, which cuts "B" from the fourth case. Code 141 is hexadecimal, and its low byte 0x41 is
    // "A".
    for (const NameCase &c : {NameCase{"%50%31", "P1"}, NameCase{"", ""}, NameCase{"P1", ""},
                              NameCase{"x%41%00%42", "A"}, NameCase{"%141", "A"}}) // low byte only
        EXPECT_EQ(DecodeHexName(QString::fromLatin1(c.field)), QString::fromLatin1(c.name)) << c.field;
    EXPECT_EQ(DecodeHexName(QString(QStringLiteral("%41")).repeated(300)).size(), kD80MaxNameLength);

    struct SplitCase { const char *text; const char *fields; }; // the fields joined by '|'
    // A closing delimiter adds an empty last field, so ";" alone gives two. Blanks also separate
    // fields, except around a delimiter, where they add none. Inside quotes a semicolon is plain
    // text and a doubled quote stands for one.
    const SplitCase splits[] = {
        {"a;;b;", "a||b|"},
        {"  a ; b", "a|b"},
        {"a b;c", "a|b|c"},
        {"\"x;\"\"y\";z", "x;\"y|z"},
        {";", "|"},
    };
    for (const SplitCase &c : splits)
        EXPECT_EQ(SplitDelimited(QString::fromLatin1(c.text), u';').join(u'|'), QString::fromLatin1(c.fields)) << c.text;
    // Empty text gives no fields at all, not one empty field.
    EXPECT_TRUE(SplitDelimited(u"", u';').isEmpty());
}

TEST(D80Lists, CapsProgramsAndStreams)
{
    QString list = QStringLiteral("x;1;2;3;4;1/2");
    for (int i = 0; i < kD80MaxPrograms + 5; ++i)
        list += QStringLiteral(";%1,0,,1,0,1,1,,256,257,0").arg(i);
    TD80OutputCh out;
    ParseOutputProgramList(list, out);
    EXPECT_EQ(int(out.programs.size()), kD80MaxPrograms);

    QString streams = QStringLiteral("40");
    // Each stream has its own PID, so the last one kept shows that the cut falls at the end of the
    // list and not at its start.
    for (int i = 0; i < 40; ++i)
        streams += QStringLiteral(",2,%1").arg(300 + i);
    TVeskInputCh ch;
    ParseInputChannelList(QStringLiteral("x;1;l;0;0;0;0;") + D80TestInputProgram(streams), ch);
    ASSERT_EQ(ch.programs.size(), 1u);
    EXPECT_EQ(int(ch.programs[0].streams.size()), kD80MaxStreams);
    EXPECT_EQ(ch.programs[0].streams.back().pid, 300 + kD80MaxStreams - 1);
}

TEST(D80Lists, ListTextSkipsTheFramingWords)
{
    // The first and last four bytes are framing, and a zero byte ends the text before "junk".
    // Seven bytes cannot hold both frame words, so the result is empty.
    EXPECT_EQ(D80ListText(QByteArrayView("LLLLa;b\0junkCRCC", 16)), QStringLiteral("a;b"));
    EXPECT_EQ(D80ListText(QByteArrayView("LLLLabcdCRCC", 12)), QStringLiteral("abcd"));
    EXPECT_TRUE(D80ListText(QByteArrayView("1234567", 7)).isEmpty());
}
