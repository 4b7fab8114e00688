#pragma once

#include "pages/core/scrambler_blocks.h"

#include <QtWidgets/QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvik::pages {

class TPageHost;

// The controls of one CA channel: the channel's property tab and its column of the program panel.
struct TScramblerChannelControls
{
    QLineEdit *EcmgIp = nullptr;
    QLineEdit *EcmgPort = nullptr;
    QLineEdit *EcmgRebundIp = nullptr;
    QLineEdit *EcmgRebundPort = nullptr;
    QLineEdit *EmmPid = nullptr;
    QLineEdit *EmmgTcpPort = nullptr;
    QLineEdit *EmmgUdpPort = nullptr;
    QLineEdit *SuperCasId = nullptr;
    QComboBox *EmmgCommType = nullptr;
    QLineEdit *EcmChId = nullptr;
    QCheckBox *Enable = nullptr;
    QComboBox *AcIndex = nullptr;
    QLineEdit *EcmPid = nullptr;
    QComboBox *ProtocolVersion = nullptr;
};

// The stand-alone scrambler's page (tree type 8): four CA channels talking to their ECM and EMM
// generators, the basic properties, and the ECM PID and AC index of each program slot, all kept in
// one configuration block that is read from the device and written back by Confirm.
class TScramblerPage : public QWidget {
    Q_OBJECT

public:
    TScramblerPage(TPageHost &host, QWidget *parent = nullptr);

    // Reads the block; only a reply that identifies the device changes the page.
    void GetScramblerConfig();
    void GetScramblerProtocolVersions();
    void SetScramblerProtocolVersions();
    void BitBtn21Click(); // Confirm

    // The program slot the program panel edits; shows its ECM PIDs and AC indices.
    void SelectScramblerProgram(int slot);
    int ScramblerSelectedProgram() const { return m_selectedProgram; }
    int ScramblerChannelCount() const { return m_channelCount; }
    const ScramblerBlock &Block() const { return m_block; }
    // The scrambled-stream masks Confirm writes (kept by the program tree).
    std::array<std::uint8_t, kScramblerSlots> &WorkingMasks() { return m_masks; }

    QTabWidget *PageControl10 = nullptr;
    std::array<TScramblerChannelControls, kScramblerChannels> Channels{};
    QLineEdit *Edit45 = nullptr;  // program name
    QLineEdit *Edit38 = nullptr;  // the node's IP address
    QLineEdit *edtScramblerOutputStream = nullptr;
    QLineEdit *edtCryptoPeriod = nullptr;
    QPushButton *BitBtn21 = nullptr; // Confirm
    QLineEdit *edtScramblerParseTimeout = nullptr; // the program parse's time-out (s), from the settings

private:
    void BindScramblerControls();
    void showChannels();
    void activateClicked(int channel);
    void emmgModeChanged(int channel);
    void channelTabShown(int channel);
    void ipExit(QLineEdit *edit);
    void portExit(QLineEdit *edit);
    void pidExit(ScramblerPidEdit kind, int channel, QLineEdit *edit);
    void superCasExit(QLineEdit *edit);
    void ecmChIdExit(QLineEdit *edit);
    void acIndexChanged(int channel);
    bool exitGuard();

    TPageHost &m_host;
    ScramblerBlock m_block;
    std::array<std::uint8_t, kScramblerSlots> m_masks{};
    int m_channelCount = 0;
    int m_selectedProgram = 0;
    bool m_versionsRead = false;
    bool m_inExitCheck = false;
};

} // namespace orvik::pages
