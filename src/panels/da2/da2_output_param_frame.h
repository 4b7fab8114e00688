#pragma once

#include "toolbox/widgets/block_binder.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvik {

class TIPEdit;

// The IP output of one tuner gateway channel: output address, destination and source ports, the
// enable box and the TS packet mode. It shows and reads one 36-byte channel record and one packet
// mode byte; the "Data IP MAC" edits are neither shown nor read.
class TfmOutput_param : public QFrame
{
    Q_OBJECT

public:
    explicit TfmOutput_param(QWidget *parent = nullptr);

    // MAC edit array and its hexadecimal key filter, the port checks on leaving the port edits,
    // captions, and the packet-mode list.
    void InitUI();

    void Show(const QByteArray &record, std::uint8_t packetMode);
    // The record's fields only / the packet mode only (a value not in the list shows no row).
    void ShowRecord(const QByteArray &record);
    void ShowMode(std::uint8_t packetMode);
    // Reads the frame into the record (the other bytes stay) and the packet mode: the row picked, or
    // for a list showing no row the mode `packetMode` holds on entry (the mode read). A port that
    // is not a number or does not fit 16 bits raises ConversionError, naming the field; record and
    // mode are then unchanged. A value past a field's limits goes back only as `read` (the channel's
    // record read from the unit) holds it.
    void Read(QByteArray &record, std::uint8_t &packetMode, const QByteArray &read) const;

    std::array<QLineEdit *, 6> edtMac{};
    QWidget *pnlDataIP = nullptr;
    TIPEdit *ipDataIP = nullptr;
    QLineEdit *edtPortNumber = nullptr;
    QLineEdit *edtSourcePort = nullptr;
    QCheckBox *chkIPOutEnable = nullptr;
    QComboBox *cbTs_pkt_mode = nullptr;

private:
    QLabel *m_macCaption = nullptr;
    QLabel *m_ipCaption = nullptr;
    QLabel *m_destCaption = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QLabel *m_modeCaption = nullptr;
    TBlockBinder m_binder;
};

} // namespace orvik
