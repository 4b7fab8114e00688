#pragma once

// The two-output multiplexer's configuration file: the program lists of the eight channels, the
// output CA list, the stream settings, the PID remapping lists and the NIT block, as one image
// (numbers little-endian) that a save gathers from the device and a load replays to it.

#include "pages/core/mux2_programs.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace orvik::pages {

inline constexpr std::uint32_t kMux2ConfigMagic = 0x0A4C554D;
inline constexpr int kMux2ConfigBytes = 550248;
inline constexpr int kMux2ConfigPidBlockBytes = 512;
inline constexpr int kMux2ConfigNitBlockBytes = 32768;

struct Mux2Config {
    Mux2ProgramLists lists; // channel lists and the output CA list
    double bitrateMbits = 0;
    std::uint32_t tsId = 0;
    bool sdt = false;
    std::array<QByteArray, 8> pidBlocks; // count and pairs, at most 512 bytes each
    QByteArray nitBlock;                 // at most 32768 bytes
};

// The whole file image; blocks past their room are cut to it (the readers never give more).
QByteArray EncodeMux2Config(const Mux2Config &config);

enum class Mux2ConfigFault { None, NotThisKind, Short, BadField };
// The configuration of an image. NotThisKind for another magic (said nothing about); Short for an
// image shorter than the file; BadField for a stored length or count past its field.
std::unique_ptr<Mux2Config> DecodeMux2Config(const QByteArray &image, Mux2ConfigFault &fault);

// The exchanges of the file only.
// 'G' 0x13 c and a spare byte: the reply from its byte 3 (at most 512 bytes); empty without one.
QByteArray ReadMux2PidBlock(const QString &ip, int port, int channel, int timeoutMs);
// 'G' 0x12 c, the block and a spare byte; the reply is waited for up to the time-out and not
// examined: true once it left.
bool WriteMux2PidBlock(const QString &ip, int port, int channel, const QByteArray &block, int timeoutMs);
// 'G' 'C' 0x11 0x00: the reply from its byte 4 (at most 32768 bytes); empty without one.
QByteArray ReadMux2NitBlock(const QString &ip, int port, int timeoutMs);
// 'G' 'C' 0x11 0x01 and the block; the reply is waited for as the PID block's and not examined:
// true once it left.
bool WriteMux2NitBlock(const QString &ip, int port, const QByteArray &block, int timeoutMs);
// A request whose reply is awaited up to the time-out (program records, output views); the reply is
// not examined beyond its echo: true when one came that begins with the request's 'G' and command.
bool SendMux2Unexamined(const QString &ip, int port, const QByteArray &request, int timeoutMs);

// The program record of a stored record: its streams (8 at most), name, routing, and on channel 1
// one CA row per row of the output CA list. Nothing for more than 12 CA rows.
std::optional<QByteArray> Mux2StoredProgramRecord(const TPrgInfo &record, const TCaList &outputCa);

} // namespace orvik::pages
