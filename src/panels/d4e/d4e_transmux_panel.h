#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d4e_blocks.h"

#include <array>
#include <memory>
#include <span>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

// Panel of the four-input transmux (device type 0x4E). It holds the device's program lists (input
// and output, per channel, with their CA lists), the program on/off table, the pass-through tables
// and the 188-byte settings block, and exchanges them with the bound device. Nothing is read at
// construction; activating the panel of an online device reads the settings block.
class TfmD4E : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD4E(QWidget *owner = nullptr);
    ~TfmD4E() override;

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    bool LoadDevCfg(const QString &fileName) override;
    bool SaveDevCfg(const QString &fileName) override;
    void InitUI() override;
    void SetImageList(TImageList *images) override;

    // The copy of the bound address the block requests use (at most 16 characters).
    QString deviceIpCopy() const { return m_ipCopy; }

    // ---- Model ----------------------------------------------------------------------------------
    const panels::TD4ESettingsBlock &settings() const { return m_settings; }
    // True once a settings read of the bound device succeeded; a Set writes nothing before.
    bool settingsRead() const { return m_settingsRead; }
    const TPrgInfoList &inputPrograms(int channel) const;
    const TPrgInfoList &outputPrograms(int channel) const;
    const TCaList &inputCaList(int channel) const;
    const TCaList &outputCaList(int channel) const;
    std::span<const std::uint8_t, panels::kD4EOnOffSize> onOffTable() const { return m_onOff; }
    // Channels 1..8.
    const TPidPairList &passTable(int channel) const;

    // ---- Exchanges with the bound device ----------------------------------------------------------
    // Reads the settings block; false (copy kept) without an echoing reply.
    bool GetSettings();
    // Writes `block`; refused (false, nothing sent) until a read of this device succeeded.
    bool SetSettings(const panels::TD4ESettingsBlock &block);
    // Re-reads one channel's (1..4) input or output program list; out-of-range channels send nothing.
    bool RefreshInput(int channel);
    bool RefreshOutput(int channel);
    // The on/off table: the panel's copy changes only with a reply of the exact size.
    bool ReadOnOffTable();
    bool WriteOnOffTable(std::span<const std::uint8_t, panels::kD4EOnOffSize> table);
    // Reads the pass-through tables of channels 1..8; a silent channel keeps its table. Returns the
    // number of channels that answered.
    int ReadPassTables();
    // Writes the tables of channels 1..4 (empty ones too); true when every channel echoed.
    bool WritePassTables();
    void setPassTable(int channel, const TPidPairList &list);

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnGetInput = nullptr;

private:
    void rebuildTrees();
    static void rebuildTree(QTreeWidget *tree, const QString &rootText);
    std::uint8_t typeByte() const { return std::uint8_t(FDevType); }

    QString m_ipCopy;
    panels::TD4ESettingsBlock m_settings;
    bool m_settingsRead = false;
    struct Channel;
    std::unique_ptr<std::array<Channel, panels::kD4EChannels>> m_channels;
    std::array<std::uint8_t, panels::kD4EOnOffSize> m_onOff{};
    std::array<TPidPairList, panels::kD4EPassReadChannels> m_pass{};
    TImageList *m_images = nullptr;
    bool m_uiBuilt = false;
};

TfmDev *CreateTfmD4E(QWidget *owner);

} // namespace orvik
