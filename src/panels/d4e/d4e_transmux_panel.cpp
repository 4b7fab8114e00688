#include "panels/d4e/d4e_transmux_panel.h"

#include "editors/core/backup_transfer.h"
#include "toolbox/settings/shared_timeouts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using panels::kD4EChannels;
using panels::kD4EDeviceType;
using panels::kD4EOnOffSize;
using panels::kD4EPassReadChannels;
using panels::TD4ESettingsBlock;

struct TfmD4E::Channel {
    TPrgInfoList input;
    TCaList inputCa;
    TPrgInfoList output;
    TCaList outputCa;
};

namespace {

constexpr int kD4EIpCopyLength = 16;

const TPrgInfoList &d4eNoPrograms()
{
    static const TPrgInfoList none;
    return none;
}

const TCaList &d4eNoCaList()
{
    static const TCaList none;
    return none;
}

bool d4eValidChannel(int channel, int last)
{
    return channel >= 1 && channel <= last;
}

} // namespace

TfmD4E::TfmD4E(QWidget *owner)
    : TfmDev(owner), m_channels(std::make_unique<std::array<Channel, kD4EChannels>>())
{
    setObjectName(QStringLiteral("TfmD4E"));
    FDevType = kD4EDeviceType;
}

TfmD4E::~TfmD4E() = default;

void TfmD4E::InitUI()
{
    if (m_uiBuilt)
        return;
    m_uiBuilt = true;

    tvInputProgram = new QTreeWidget(this);
    tvInputProgram->setObjectName(QStringLiteral("tvInputProgram"));
    tvInputProgram->setHeaderHidden(true);
    tvOut1Program = new QTreeWidget(this);
    tvOut1Program->setObjectName(QStringLiteral("tvOut1Program"));
    tvOut1Program->setHeaderHidden(true);
    btnGetInput = new QPushButton(QStringLiteral("Get"), this);
    btnGetInput->setObjectName(QStringLiteral("btnGetInput"));
    connect(btnGetInput, &QPushButton::clicked, this, [this] { GetSettings(); });

    auto *trees = new QHBoxLayout;
    trees->addWidget(tvInputProgram);
    trees->addWidget(tvOut1Program);
    auto *page = new QVBoxLayout(this);
    page->addLayout(trees);
    page->addWidget(btnGetInput, 0, Qt::AlignLeft);
    rebuildTrees();
}

void TfmD4E::SetDevice(const QString &ip, int port)
{
    // A settings block read from another device must never be written to this one.
    if (ip != GetDeviceIp() || port != GetDevicePort())
        m_settingsRead = false;
    TfmDev::SetDevice(ip, port);
    m_ipCopy = ip.left(kD4EIpCopyLength);
}

void TfmD4E::SetActive(bool active)
{
    TfmDev::SetActive(active);
    rebuildTrees();
    if (active && IsDeviceOnline() && btnGetInput)
        btnGetInput->click();
}

void TfmD4E::SetImageList(TImageList *images)
{
    m_images = images;
}

bool TfmD4E::LoadDevCfg(const QString &fileName)
{
    return UploadConfigFromFile(fileName, GetDeviceIp(), GetDevicePort());
}

bool TfmD4E::SaveDevCfg(const QString &fileName)
{
    // The file is replaced only by a complete image; a failed transfer keeps the previous file.
    return DownloadConfigToFile(fileName, GetDeviceIp(), GetDevicePort());
}

const TPrgInfoList &TfmD4E::inputPrograms(int channel) const
{
    return d4eValidChannel(channel, kD4EChannels) ? (*m_channels)[size_t(channel - 1)].input : d4eNoPrograms();
}

const TPrgInfoList &TfmD4E::outputPrograms(int channel) const
{
    return d4eValidChannel(channel, kD4EChannels) ? (*m_channels)[size_t(channel - 1)].output : d4eNoPrograms();
}

const TCaList &TfmD4E::inputCaList(int channel) const
{
    return d4eValidChannel(channel, kD4EChannels) ? (*m_channels)[size_t(channel - 1)].inputCa : d4eNoCaList();
}

const TCaList &TfmD4E::outputCaList(int channel) const
{
    return d4eValidChannel(channel, kD4EChannels) ? (*m_channels)[size_t(channel - 1)].outputCa : d4eNoCaList();
}

const TPidPairList &TfmD4E::passTable(int channel) const
{
    static const TPidPairList none;
    return d4eValidChannel(channel, kD4EPassReadChannels) ? m_pass[size_t(channel - 1)] : none;
}

void TfmD4E::setPassTable(int channel, const TPidPairList &list)
{
    if (d4eValidChannel(channel, kD4EPassReadChannels) && list.count <= TPidPairList::kMaxEntries)
        m_pass[size_t(channel - 1)] = list;
}

bool TfmD4E::GetSettings()
{
    TD4ESettingsBlock block;
    if (!panels::D4EReadSettings(m_ipCopy, GetDevicePort(), typeByte(), block))
        return false;
    m_settings = block;
    m_settingsRead = true;
    return true;
}

bool TfmD4E::SetSettings(const TD4ESettingsBlock &block)
{
    if (!m_settingsRead)
        return false;
    m_settings = block;
    return panels::D4EWriteSettings(m_ipCopy, GetDevicePort(), typeByte(), block);
}

bool TfmD4E::RefreshInput(int channel)
{
    if (!d4eValidChannel(channel, kD4EChannels))
        return false;
    Channel &c = (*m_channels)[size_t(channel - 1)];
    return panels::D4EReadInputPrograms(GetDeviceIp(), GetDevicePort(), typeByte(), channel, g_TransMux_Timeout,
                                        c.input, c.inputCa);
}

bool TfmD4E::RefreshOutput(int channel)
{
    if (!d4eValidChannel(channel, kD4EChannels))
        return false;
    Channel &c = (*m_channels)[size_t(channel - 1)];
    return panels::D4EReadOutputPrograms(GetDeviceIp(), GetDevicePort(), typeByte(), channel, g_TransMux_Timeout,
                                         c.output, c.outputCa);
}

bool TfmD4E::ReadOnOffTable()
{
    return panels::D4EReadOnOffTable(GetDeviceIp(), GetDevicePort(), typeByte(), m_onOff);
}

bool TfmD4E::WriteOnOffTable(std::span<const std::uint8_t, kD4EOnOffSize> table)
{
    std::copy(table.begin(), table.end(), m_onOff.begin());
    return panels::D4EWriteOnOffTable(GetDeviceIp(), GetDevicePort(), typeByte(), table);
}

int TfmD4E::ReadPassTables()
{
    int answered = 0;
    for (int channel = 1; channel <= kD4EPassReadChannels; ++channel)
        if (panels::D4EReadPassTable(GetDeviceIp(), GetDevicePort(), typeByte(), channel, m_pass[size_t(channel - 1)]))
            ++answered;
    return answered;
}

bool TfmD4E::WritePassTables()
{
    bool all = true;
    for (int channel = 1; channel <= kD4EChannels; ++channel)
        all = panels::D4EWritePassTable(GetDeviceIp(), GetDevicePort(), typeByte(), channel,
                                        m_pass[size_t(channel - 1)]) && all;
    return all;
}

void TfmD4E::rebuildTrees()
{
    if (!tvInputProgram)
        return;
    rebuildTree(tvInputProgram, QStringLiteral("Input Program Information"));
    rebuildTree(tvOut1Program, QStringLiteral("Output Program Information"));
}

void TfmD4E::rebuildTree(QTreeWidget *tree, const QString &rootText)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, QStringList{rootText});
    for (int channel = 1; channel <= kD4EChannels; ++channel)
        new QTreeWidgetItem(root, QStringList{QStringLiteral("Channel %1").arg(channel)});
    root->setExpanded(true);
}

TfmDev *CreateTfmD4E(QWidget *owner)
{
    return new TfmD4E(owner);
}

} // namespace orvik
