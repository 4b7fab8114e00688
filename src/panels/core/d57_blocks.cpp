#include "panels/core/d57_blocks.h"

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr TTextValue kD57FieldModes[] = {{"Auto", 0}, {"NTSC", 1}, {"PAL", 2}};
constexpr TTextValue kD57EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
constexpr TTextValue kD57Samplings[] = {{"48K", 48000}, {"44.1K", 44100}, {"32K", 32000}};
constexpr TTextValue kD57AudioRates[] = {{"32", 32},   {"64", 64},   {"96", 96},   {"128", 128}, {"160", 160},
                                         {"192", 192}, {"224", 224}, {"256", 256}, {"320", 320}, {"384", 384}};
constexpr TTextValue kD57Layers[] = {{"Layer1", 3}, {"Layer2", 2}};
constexpr TTextValue kD57Resolutions[] = {{"D1", 0}, {"HD1", 1}, {"SIF", 2}, {"2/3D1", 5}, {"3/4D1", 6}};
constexpr TTextValue kD57Aspects[] = {{"4:3", 0}, {"16:9", 1}};

constexpr TFieldRow kD57ChannelRows[] = {
    WholeRow("edtSystemBitRate", 0, 4).Limits({1000, 10000, 1}).Caption("Bit Rate").Unit("Kbps"),
    HexRow("edtVideoPID", 4, 4).Caption("Video PID(0x)"),
    HexRow("edtAudioPID", 8, 4).Caption("Audio PID(0x)"),
    HexRow("edtPMTPID", 12, 4).Caption("PMT PID"),
    HexRow("edtPCRPID", 16, 4).Caption("PCR PID"),
    ChoiceRow("cbAudioBitRate", 20, 4, kD57AudioRates).Signed().Caption("Audio Bitrate"),
    ChoiceRow("cbAudioSamplingFreq", 24, 4, kD57Samplings).Signed().Caption("Audio Sampling Frequency"),
    ChoiceRow("cbVideoFieldMode", 28, 4, kD57FieldModes).Signed().Caption("Video Field Mode"),
    FlagRow("chkBroadcast", 32, 4).Caption("Video Multiplexing Availability"),
    ChoiceRow("cbResolution", 36, 4, kD57Resolutions).Signed().Caption("Resolution"),
    ChoiceRow("cbAudioLayer", 40, 4, kD57Layers).Signed().Caption("Audio Layer"),
    ChoiceRow("cbAudioESMode", 44, 4, kD57EsModes).Signed().Caption("Audio ES Mode"),
    FlagRow("chkMuxer", 48, 4).Caption("Mux"),
    WholeRow("scbVideoBrightness", 53, 1).Caption("Brightness"),
    WholeRow("scbVideoContrast", 54, 1).Caption("Contrast"),
    WholeRow("scbVideoSaturation", 55, 1).Caption("Saturation"),
    WholeRow("scbAudio_gain", 99, 1).Signed().Caption("Audio Gain"),
};

} // namespace

const TBlockLayout kD57ChannelLayout{"D57 channel record", kD57RecordSize, kD57ChannelRows, SetStart::LastRead};

TextValueTable D57AspectRatios()
{
    return kD57Aspects;
}

} // namespace orvik::panels
