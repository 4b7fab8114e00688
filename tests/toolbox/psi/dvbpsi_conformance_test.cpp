// The sections the console builds, cut into transport-stream packets, must decode cleanly in an
// independent MPEG-2 PSI decoder (libdvbpsi).
#include "toolbox/psi/ca_section.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/pmt.h"
#include "toolbox/psi/ts_packetizer.h"

#include "toolbox/psi/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/cat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/dr_09.h>
}

namespace orvik {
namespace {

using test::hexBytes;

// A copy of one decoded descriptor, which outlives the decoder's own structures.
struct SeenDescriptor {
    quint8 tag;
    QByteArray data;
};

std::vector<SeenDescriptor> descriptorsOf(dvbpsi_descriptor_t *d)
{
    std::vector<SeenDescriptor> out;
    // The decoder keeps descriptors as a linked list; QByteArray copies the bytes, so the list may
    // be deleted afterwards.
    for (; d; d = d->p_next)
        out.push_back({d->i_tag, QByteArray(reinterpret_cast<const char *>(d->p_data), d->i_length)});
    return out;
}

struct SeenPmt {
    quint16 programNumber;
    quint8 version;
    bool currentNext;
    quint16 pcrPid;
    std::vector<SeenDescriptor> descriptors;
    struct Es {
        quint8 type;
        quint16 pid;
        std::vector<SeenDescriptor> descriptors;
    };
    std::vector<Es> streams;
};

// Called by the decoder for each PMT it completes. `data` is the pointer given at attach and must
// point to a vector of SeenPmt, as the cast cannot check it.
void onPmt(void *data, dvbpsi_pmt_t *pmt)
{
    auto *seen = static_cast<std::vector<SeenPmt> *>(data);
    SeenPmt s{pmt->i_program_number, pmt->i_version, pmt->b_current_next, pmt->i_pcr_pid,
              descriptorsOf(pmt->p_first_descriptor), {}};
    for (dvbpsi_pmt_es_t *es = pmt->p_first_es; es; es = es->p_next)
        s.streams.push_back({es->i_type, es->i_pid, descriptorsOf(es->p_first_descriptor)});
    seen->push_back(std::move(s));
    // The callback owns the table it is handed, so it deletes it, but only after everything needed
    // has been copied out.
    dvbpsi_pmt_delete(pmt);
}

struct SeenCat {
    quint8 version;
    bool currentNext;
    std::vector<SeenDescriptor> descriptors;
};

void onCat(void *data, dvbpsi_cat_t *cat)
{
    auto *seen = static_cast<std::vector<SeenCat> *>(data);
    seen->push_back({cat->i_version, cat->b_current_next, descriptorsOf(cat->p_first_descriptor)});
    dvbpsi_cat_delete(cat);
}

void push(dvbpsi_t *handle, QByteArray &packets)
{
    // Each push reads a full packet, so a partial one at the end would be read past the buffer. A
    // failed assertion leaves only this function; the calling test goes on and still frees its
    // decoder.
    ASSERT_EQ(packets.size() % kTsPacketSize, 0);
    for (qsizetype at = 0; at < packets.size(); at += kTsPacketSize)
        dvbpsi_packet_push(handle, reinterpret_cast<uint8_t *>(packets.data() + at));
}

CPmt builtPmt(quint8 version)
{
    CPmt pmt;
    pmt.programNumber = 0x0102;
    pmt.versionNumber = version;
    pmt.currentNextIndicator = 1;
    pmt.pcrPid = 0x0141;
    TTSDescItem ca;
    ca.tag = 0x09;
    // Six bytes of body: system id 0B 00, then E1 FF, which is PID 0x01FF under three set reserved
    // bits, then two private bytes.
    ca.length = 6;
    const QByteArray caBody = hexBytes("0B 00 E1 FF AB C0");
    std::copy(caBody.begin(), caBody.end(), ca.data.begin());
    pmt.descriptors.append(ca);
    // Enough registration descriptors to spread the section over several packets.
    for (int i = 0; i < 60; ++i) {
        // Each of these takes 6 bytes with its tag and length, 360 in all. With 8 for the CA
        // descriptor, 12 of section header, 16 of stream loop and 4 of CRC the section comes to
        // 400 bytes.
        TTSDescItem reg;
        reg.tag = 0x05;
        reg.length = 4;
        reg.data[0] = 'R';
        reg.data[1] = 'G';
        reg.data[2] = '0';
        reg.data[3] = char('0' + i % 10);
        pmt.descriptors.append(reg);
    }
    const QByteArray loop = hexBytes("02 E1 41 F0 00"          // video, no descriptors
                                     "04 E1 42 F0 06 0A 04 65 6E 67 00"); // audio with a language
    // The stream loop is given as raw bytes: each entry has a type, a PID under reserved bits and
    // the length of its descriptors. F0 06 covers the six bytes from 0A on.
    std::copy(loop.begin(), loop.end(), pmt.esLoop.begin());
    pmt.esLoopLength = quint16(loop.size());
    return pmt;
}

TEST(DvbpsiConformance, BuiltPmtSectionsDecode)
{
    std::vector<SeenPmt> seen;
    dvbpsi_t *handle = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
    ASSERT_NE(handle, nullptr);
    // The number must be the one builtPmt sets, as the decoder passes over sections of other
    // programs.
    ASSERT_TRUE(dvbpsi_pmt_attach(handle, 0x0102, onPmt, &seen));

    // Two versions sent one after the other on the same PID: the second is only taken when the
    // continuity counter goes on without a repeat.
    QByteArray packets;
    // Three packets a section: the first takes counters 9 to 11 and returns 12, the second takes
    // 12 to 14.
    quint8 counter = 9;
    for (quint8 version : {1, 2}) {
        CPmt pmt = builtPmt(version);
        QByteArray section;
        ASSERT_TRUE(pmt.Write(section));
        AppendCrc32Mpeg2(section);
        ASSERT_GT(section.size(), 183 + 184) << "the section spans three packets";
        counter = PacketizeSection(packets, section, 0x0100, counter);
    }
    push(handle, packets);
    // The table decoder has to be detached before its handle is deleted.
    dvbpsi_pmt_detach(handle);
    dvbpsi_delete(handle);

    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const SeenPmt &s = seen[i];
        EXPECT_EQ(s.version, i + 1);
        EXPECT_EQ(s.programNumber, 0x0102);
        EXPECT_TRUE(s.currentNext);
        EXPECT_EQ(s.pcrPid, 0x0141);
        // The CA descriptor and the 60 registrations after it; the last has i = 59, hence the
        // digit 9 in "RG09" below.
        ASSERT_EQ(s.descriptors.size(), 61u);
        EXPECT_EQ(s.descriptors[0].tag, 0x09);
        EXPECT_EQ(s.descriptors[0].data, hexBytes("0B 00 E1 FF AB C0"));
        EXPECT_EQ(s.descriptors[60].data, QByteArray("RG09"));
        ASSERT_EQ(s.streams.size(), 2u);
        EXPECT_EQ(s.streams[0].type, 0x02);
        EXPECT_EQ(s.streams[0].pid, 0x0141);
        EXPECT_TRUE(s.streams[0].descriptors.empty());
        EXPECT_EQ(s.streams[1].type, 0x04);
        EXPECT_EQ(s.streams[1].pid, 0x0142);
        ASSERT_EQ(s.streams[1].descriptors.size(), 1u);
        EXPECT_EQ(s.streams[1].descriptors[0].tag, 0x0A);
    }
}

TEST(DvbpsiConformance, BuiltCatSectionDecodes)
{
    TCA_section cat;
    cat.versionNumber = 7;
    cat.currentNextIndicator = 1;
    TCA_desc a;
    a.caSystemId = 0x0B00;
    a.caPid = 0x01FF;
    a.privateLength = 3;
    a.privateData[0] = 0x11;
    a.privateData[1] = 0x22;
    a.privateData[2] = 0x33;
    cat.descriptors.append(a);
    TCA_desc b;
    b.caSystemId = 0x0604;
    // The private length is not set here, and the decoder is expected to find no private data. The
    // PID 0x1FFE has its upper bits set, so a PID cut short would show.
    b.caPid = 0x1FFE;
    cat.descriptors.append(b);

    QByteArray section;
    ASSERT_TRUE(cat.encodeSection(section));
    AppendCrc32Mpeg2(section);
    QByteArray packets;
    // 0x0001 is the PID the standard reserves for the CAT. The section is 27 bytes with its CRC,
    // so one packet holds it.
    PacketizeSection(packets, section, 0x0001, 0);

    std::vector<SeenCat> seen;
    dvbpsi_t *handle = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(dvbpsi_cat_attach(handle, onCat, &seen));
    push(handle, packets);
    dvbpsi_cat_detach(handle);
    dvbpsi_delete(handle);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].version, 7);
    EXPECT_TRUE(seen[0].currentNext);
    ASSERT_EQ(seen[0].descriptors.size(), 2u);

    // Decode the CA descriptors with the library's own CA descriptor decoder.
    struct Want {
        quint16 system;
        quint16 pid;
        QByteArray priv;
    };
    const Want want[] = {{0x0B00, 0x01FF, hexBytes("11 22 33")}, {0x0604, 0x1FFE, {}}};
    for (size_t i = 0; i < 2; ++i) {
        const SeenDescriptor &d = seen[0].descriptors[i];
        EXPECT_EQ(d.tag, 0x09);
        // Built again from the copied bytes, because onCat has already deleted the decoder's own
        // descriptors. The cast only suits the C signature.
        dvbpsi_descriptor_t *raw = dvbpsi_NewDescriptor(
            d.tag, quint8(d.data.size()), reinterpret_cast<uint8_t *>(const_cast<char *>(d.data.constData())));
        dvbpsi_ca_dr_t *ca = dvbpsi_DecodeCADr(raw);
        ASSERT_NE(ca, nullptr);
        EXPECT_EQ(ca->i_ca_system_id, want[i].system);
        EXPECT_EQ(ca->i_ca_pid, want[i].pid);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(ca->i_private_data), ca->i_private_length),
                  want[i].priv);
        // Also frees the decoded `ca`, which stays attached to `raw`; so it comes after the last
        // read of `ca`, which is not freed by itself.
        dvbpsi_DeleteDescriptors(raw);
    }
}

} // namespace
} // namespace orvik
