#pragma once

#include "toolbox/psi/ca_section.h"
#include "toolbox/psi/pmt.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace orvik {

// The PMT and CAT exchange of the stand-alone scrambler (family byte 0x40), sent to the port of
// the node selected in the device tree. A read reply is a 10-byte header and the section; the
// header of the last successful read of each kind is kept and heads the next write of that kind.
inline constexpr int kScramblerHeaderSize = 10;
inline constexpr int kScramblerDatagramSize = 193;
// Section bytes (without the CRC) that fit one write datagram.
inline constexpr int kScramblerMaxSection = kScramblerDatagramSize - kScramblerHeaderSize - 4;

// Results below 0 besides -1 (no reply, nothing selected, send failed):
inline constexpr int kScramblerNotG = -100;          // the reply does not echo the request's header
inline constexpr int kScramblerShortReply = -101;    // shorter than its 10-byte header
inline constexpr int kScramblerBadSection = -102;    // the section does not decode
inline constexpr int kScramblerNoHeader = -103;      // a write before any read of that kind
inline constexpr int kScramblerSectionTooLong = -104; // the section does not fit the datagram

struct TScramblerKeptHeaders {
    std::optional<std::array<quint8, kScramblerHeaderSize>> pmt;
    std::optional<std::array<quint8, kScramblerHeaderSize>> cat;
};
// The program-wide kept headers (GUI thread only).
TScramblerKeptHeaders &KeptScramblerHeaders();

QByteArray ScramblerPmtReadRequest(quint16 number);
QByteArray ScramblerCatReadRequest();
// The 193-byte write: the kept header with byte 2 set to 0x09, the section, its CRC (big-endian)
// and 0xFF up to 193 bytes. Empty when the section is too long.
QByteArray BuildScramblerWrite(const std::array<quint8, kScramblerHeaderSize> &header,
                               const QByteArray &section);

// Reads the PMT of `number` into pmt. Returns the reply length, -1 without a reply, or one of the
// codes above; pmt and the kept header change only when the section decoded.
int GetScramblerPmt(CPmt &pmt, quint16 number, const QString &ip);
// Writes the PMT (recomputing its lengths) behind the kept PMT header; no reply is awaited.
// 0 when sent, -1 when the send failed, kScramblerNoHeader or kScramblerSectionTooLong.
int SendScramblerPmt(CPmt &pmt, const QString &ip);
// Reads the CAT into section (the same results as GetScramblerPmt).
int GetScramblerPmtV1(TCA_section &section, const QString &ip);
// Writes the CAT behind the kept CAT header (the same results as SendScramblerPmt).
int SendScramblerPmtV1(const TCA_section &section, const QString &ip);

// The operator's text for a result below 0.
QString ScramblerResultText(int result);

} // namespace orvik
