#pragma once

#include "editors/core/backup_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <array>
#include <span>
#include <vector>

// The remultiplexer/IP streamer (device type 0x80) describes its programs with text lists: one per
// input channel ('G' 0x80 0x06 ch 0 0) and one of the output ('G' 0x80 0x07 0 0), each moved with
// the chunked read transfer. The body of a transfer is {4 bytes, list text, 4 bytes}; the text ends
// at a zero byte. Fields are separated by ';', the fields of one program by ',', and names are
// written as hexadecimal bytes after '%' ("%50%31" is "P1").
//
// A bad number raises ConversionError; so does a list or program with fewer fields than it needs
// (the record keeps what was parsed until then).

namespace orvik::panels {

inline constexpr int kD80DeviceType = 0x80;
inline constexpr int kD80InputChannels = 9;
inline constexpr int kD80MaxPrograms = 256;
inline constexpr int kD80MaxStreams = 32;
inline constexpr int kD80MaxNameLength = 255;
// A body needs its two framing words.
inline constexpr int kD80MinimumBody = 8;

struct TD80Stream {
    int type = 0;
    int pid = 0;
};

struct TVeskInputProgram {
    int programId = 0;
    int routed = 0; // not 0: the program is routed to the output
    int reserved = 0;
    QString name;
    int programNumber = 0;
    int serviceType = 0;
    QString provider;
    int pmtPid = 0;
    int pcrPid = 0;
    std::vector<TD80Stream> streams; // at most kD80MaxStreams
};

struct TVeskInputCh {
    int header1 = 0;
    QString label;
    int header3 = 0;
    int header4 = 0;
    double value1 = 0;
    double value2 = 0;
    std::vector<TVeskInputProgram> programs; // at most kD80MaxPrograms
};

struct TD80Program {
    int handle = 0;
    int reserved = 0;
    QString name;
    int sourceChannel = 0;
    int outputTs = 0; // 0 the MPTS, 1..8 SPTS 1..8
    int programNumber = 0;
    int serviceType = 0;
    QString provider;
    int pmtPid = 0;
    int pcrPid = 0;
    std::vector<TD80Stream> streams;
};

struct TD80OutputCh {
    std::array<int, 4> header{};
    double value1 = 0;
    double value2 = 0;
    std::vector<TD80Program> programs;
};

// The component library's delimited-text split: blanks (codes 1..32) around fields are skipped and
// separate fields too, a '"' field runs to its closing quote ("" inside is one quote), two delimiters
// in a row give an empty field and a delimiter at the very end one empty field more. A zero
// character ends the text.
QStringList SplitDelimited(QStringView text, QChar delimiter);

// The name of a '%'-coded field: every part after the first '%' is a hexadecimal byte; the bytes up
// to the first zero (at most 255) through the device-text codec. Raises ConversionError for a part
// that is not hexadecimal.
QString DecodeHexName(QStringView field);

// The list text of a transfer body: bytes 4 .. size - 4, up to the first zero byte. Empty when the
// body is shorter than its two framing words.
QString D80ListText(QByteArrayView body);

void ParseInputChannelList(QStringView text, TVeskInputCh &channel);
void ParseOutputProgramList(QStringView text, TD80OutputCh &output);

// 'G' 0x80 0x06 channel 0 0 and 'G' 0x80 0x07 0 0.
QByteArray D80InputListRequest(int channel);
QByteArray D80OutputListRequest();

// Reads and parses one input channel's list (channel 0..8). False (the record as it was) when the
// transfer failed or the body is shorter than its framing; a bad list raises ConversionError.
bool ReadInputChannelList(const QString &ip, int port, int channel, TVeskInputCh &record);
bool ReadOutputProgramList(const QString &ip, int port, TD80OutputCh &record);

} // namespace orvik::panels
