/*
 * Holds the choice tables of the encoder's settings and converts the channel and picture records
 * to and from their packed bytes. Encoding starts from the bytes once read, if their size fits,
 * and overwrites only what the fields cover; decoding refuses a wrong size before it touches a
 * field. The lists for bitrate, frame rate, display size and aspect ratio are computed, the last
 * three from the TV and encoding standards. Each choice pairs a text with a number, and the number
 * need not be its position.
 */
#include "pages/core/en_params.h"

#include <algorithm>
#include <cstring>

namespace orvik::pages {

// Look choices up by value, not by index: CBR is entry 0 with value 1, VBR is entry 1 with value
// 0.
const TTextValue kEnBitrateModes[2] = {{"CBR", 1}, {"VBR", 0}};
const TTextValue kEnSharpness[4] = {{"Close", 0}, {"Smoothness", 1}, {"General", 2}, {"Sharpness", 3}};
const TTextValue kEnEncStandards[2] = {{"MPEG2", 0}, {"MPEG4", 1}};
const TTextValue kEnMpeg4Profiles[3] = {{"SP1", 0}, {"SP2", 1}, {"ASP", 2}};
// The values are index + 1, and BuildEnVideoLists depends on them: 1..4 (NTSC_M to PAL_M) select
// the 30 fps lists.
const TTextValue kEnTvStandards[12] = {{"NTSC_M", 1}, {"NTSC_M_J", 2}, {"NTSC_4_43", 3}, {"PAL_M", 4},
                                       {"PAL_B", 5},  {"PAL_D", 6},    {"PAL_G", 7},     {"PAL_H", 8},
                                       {"PAL_I", 9},  {"PAL_N", 10},   {"PAL_60", 11},   {"PAL_NC", 12}};
const TTextValue kEnGopBFrames[4] = {{"GOP_0_B", 1}, {"GOP_1_B", 2}, {"GOP_2_B", 3}, {"GOP_3_B", 4}};
// The values have a gap: 64kps is 3 and 96kps is 5, so a value cannot be computed from the
// position.
const TTextValue kEnAudioBitrates[10] = {{"64kps", 3},   {"96kps", 5},   {"112kps", 6}, {"128kps", 7},
                                         {"160kps", 8},  {"192kps", 9},  {"224kps", 10}, {"256kps", 11},
                                         {"320kps", 12}, {"384kps", 13}};
const TTextValue kEnAudioFormats[4] = {{"MP2", 2}, {"AC3", 4}, {"AAC MPEG2", 8}, {"AAC MPEG4", 16}};
const TTextValue kEnSampleRates[1] = {{"48KHz", 9}};

namespace {

// Takes 32 bits and keeps the low 16, which lets enPut32 write its two halves through it, low half
// first.
void enPut16(QByteArray &out, int offset, std::uint32_t v)
{
    out[offset] = char(v & 0xFF);
    out[offset + 1] = char((v >> 8) & 0xFF);
}

void enPut32(QByteArray &out, int offset, std::uint32_t v)
{
    enPut16(out, offset, v & 0xFFFF);
    enPut16(out, offset + 2, v >> 16);
}

std::uint32_t enGet(QByteArrayView in, int offset, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(in[offset + i]);
    return v;
}

// "W*H" valued H x 65536 + W.
std::pair<QString, int> enSize(int width, int height)
{
    // 720*576 becomes 576 x 65536 + 720 = 37749456. The width is the value modulo 65536 and the
    // height the quotient, which holds while the width is below 65536.
    return {QStringLiteral("%1*%2").arg(width).arg(height), height * 65536 + width};
}

} // namespace

namespace {

// Bytes of any other size, none included, are ignored in favour of zeros, so the result always has
// `size` bytes and the fixed offsets written afterwards exist.
QByteArray enBase(QByteArrayView read, int size)
{
    return read.size() == size ? read.toByteArray() : QByteArray(size, '\0');
}

} // namespace

QByteArray EncChannelRecord::encodeOver(QByteArrayView read) const
{
    QByteArray out = enBase(read, kSize);
    enPut32(out, 0, videoBitrate);
    enPut32(out, 4, displayWidth);
    enPut32(out, 8, displayHeight);
    enPut32(out, 12, maxVideoBitrate);
    enPut16(out, 16, audioPid);
    enPut16(out, 18, videoPid);
    enPut16(out, 20, pcrPid);
    // The order here is the layout: 13 single bytes at offsets 22..34. decode() lists the same
    // fields in the same order, and both must change together.
    const std::uint8_t bytes[] = {sharpness, audioBitrate, gopBFrames, encStandard, aspectRatio, mpeg4Profile,
                                  tvStandard, bitrateMode, frameRate, sampleRate, audioFormat, audioGain,
                                  filterNullPkt};
    for (std::size_t i = 0; i < std::size(bytes); ++i)
        out[22 + int(i)] = char(bytes[i]);
    return out;
}

bool EncChannelRecord::decode(QByteArrayView in)
{
    if (in.size() != kSize)
        return false;
    videoBitrate = enGet(in, 0, 4);
    displayWidth = enGet(in, 4, 4);
    displayHeight = enGet(in, 8, 4);
    maxVideoBitrate = enGet(in, 12, 4);
    audioPid = std::uint16_t(enGet(in, 16, 2));
    videoPid = std::uint16_t(enGet(in, 18, 2));
    pcrPid = std::uint16_t(enGet(in, 20, 2));
    std::uint8_t *bytes[] = {&sharpness, &audioBitrate, &gopBFrames, &encStandard, &aspectRatio,
                             &mpeg4Profile, &tvStandard, &bitrateMode, &frameRate, &sampleRate,
                             &audioFormat, &audioGain, &filterNullPkt};
    for (std::size_t i = 0; i < std::size(bytes); ++i)
        *bytes[i] = std::uint8_t(in[22 + qsizetype(i)]);
    return true;
}

QByteArray EncPictureRecord::encodeOver(QByteArrayView read) const
{
    QByteArray out = enBase(read, kSize);
    out[0] = char(brightness);
    out[1] = char(contrast);
    out[2] = char(saturation);
    out[3] = char(hue);
    // When the provider still equals the one read, the name field stays untouched, including
    // whatever followed its terminating zero. Only a changed name clears the field, so no tail of
    // a longer old name is left behind.
    EncPictureRecord asRead;
    if (read.size() == kSize && asRead.decode(read) && asRead.provider == provider)
        return out;
    // A name that fills all kProviderBytes is stored without a terminating zero; decode() accepts
    // that and takes the whole field.
    const QByteArray name = provider.left(kProviderBytes);
    std::memset(out.data() + 4, 0, kProviderBytes);
    std::memcpy(out.data() + 4, name.constData(), std::size_t(name.size()));
    return out;
}

bool EncPictureRecord::decode(QByteArrayView in)
{
    if (in.size() != kSize)
        return false;
    brightness = std::uint8_t(in[0]);
    contrast = std::uint8_t(in[1]);
    saturation = std::uint8_t(in[2]);
    // Signed, unlike the three before it: byte F6 is -10.
    hue = std::int8_t(in[3]);
    const QByteArrayView name = in.sliced(4, kProviderBytes);
    const qsizetype end = name.indexOf('\0');
    provider = (end < 0 ? name : name.first(end)).toByteArray();
    return true;
}

// Built once at the first call, then shared. The 152 entries run from 125 to 152 x 125 = 19000
// kbit/s, with a tab between number and unit.
const EnChoiceList &EnVideoBitrates()
{
    static const EnChoiceList rates = [] {
        EnChoiceList out;
        for (int i = 0; i < 152; ++i) {
            const int kbps = (i + 1) * 125;
            QString text;
            if (kbps < 1000) {
                text = QStringLiteral("%1\tKbps").arg(kbps);
            } else {
                QString number = QString::number(kbps / 1000);
                if (kbps % 1000) {
                    // 1250 gives "250", trimmed to "25" and shown as 1.25. The padding to three
                    // digits keeps a remainder below 100 from reading ten times too large, and the
                    // trimming ends because the remainder is not zero.
                    QString decimals = QStringLiteral("%1").arg(kbps % 1000, 3, 10, QLatin1Char('0'));
                    while (decimals.endsWith(QLatin1Char('0')))
                        decimals.chop(1);
                    number += QLatin1Char('.') + decimals;
                }
                text = number + QStringLiteral("\tMbps");
            }
            out.emplace_back(text, kbps);
        }
        return out;
    }();
    return rates;
}

EnVideoLists BuildEnVideoLists(int tvStandard, int encStandard)
{
    EnVideoLists lists;
    const bool mpeg4 = encStandard == kEnMpeg4;
    // Every other value, 0 and unknown ones included, falls to the 25 fps lists.
    const bool thirty = tvStandard >= 1 && tvStandard <= 4;
    if (thirty) {
        lists.frameRates = {{QStringLiteral("30fps"), 30}};
        if (mpeg4)
            lists.frameRates.insert(lists.frameRates.end(), {{QStringLiteral("10fps"), 10},
                                                             {QStringLiteral("15fps"), 15},
                                                             {QStringLiteral("60fps"), 60}});
        for (auto [w, h] : {std::pair{176, 120}, {176, 240}, {320, 240}, {352, 240}, {352, 480}, {544, 480},
                            {720, 480}})
            lists.displaySizes.push_back(enSize(w, h));
        lists.displaySizeIndex = 0;
    } else {
        lists.frameRates = {{QStringLiteral("25fps"), 25}};
        if (mpeg4)
            lists.frameRates.insert(lists.frameRates.end(), {{QStringLiteral(" 8fps"), 8},
                                                             {QStringLiteral("12fps"), 12}});
        else
            lists.frameRates.push_back({QStringLiteral("50fps"), 50});
        for (auto [w, h] : {std::pair{176, 144}, {176, 288}, {320, 288}, {352, 288}, {640, 576}, {704, 576},
                            {720, 576}})
            lists.displaySizes.push_back(enSize(w, h));
        // The preselected size is the last one, 720*576, while the 30 fps group starts at its
        // first, 176*120.
        lists.displaySizeIndex = int(lists.displaySizes.size()) - 1;
    }
    // Sorts by text, not by number. The leading space in " 8fps" puts it before "12fps"; without
    // it, it would land after "25fps".
    std::sort(lists.frameRates.begin(), lists.frameRates.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // The same value means different ratios under the two standards: 2 is 12:11 for MPEG4 and 4:3
    // otherwise. A stored value has to be read with the list of its own standard.
    if (mpeg4)
        lists.aspectRatios = {{QStringLiteral("1:1"), 1}, {QStringLiteral("12:11"), 2}, {QStringLiteral("10:11"), 3},
                              {QStringLiteral("16:11"), 4}, {QStringLiteral("40:33"), 5}};
    else
        lists.aspectRatios = {{QStringLiteral("1:1"), 1}, {QStringLiteral("4:3"), 2}, {QStringLiteral("16:9"), 3},
                              {QStringLiteral("2.21:1"), 4}};
    return lists;
}

} // namespace orvik::pages
