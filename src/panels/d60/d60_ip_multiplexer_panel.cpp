/*
 * Turns the shared two-output IP multiplexer panel into another device's panel: the constructor
 * hands the base a profile and a feature set, and InitUI() rewords some captions once the base has
 * built its interface.
 */
#include "panels/d60/d60_ip_multiplexer_panel.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

constexpr TfmIpMux2Out::Features kM60Features{
    .originalNetworkId = false,
    .nitItemSend = false,
    .reportRefreshInput = false,
    .registryTimeOut = false,
    .hexPassChannel = true,
    .enableAfterIpGet = false,
};

} // namespace

TfmMul12In2Out::TfmMul12In2Out(QWidget *owner) : TfmIpMux2Out(owner, panels::kM60Profile, kM60Features)
{
    setObjectName(QStringLiteral("TfmMul12In2Out"));
}

// The base runs first, so the wording set here comes last and stays.
void TfmMul12In2Out::InitUI()
{
    TfmIpMux2Out::InitUI();
    for (std::uint16_t item : {0x01, 0x02, 0x03, 0x04, 0x0B, 0x0C})
        if (QPushButton *get = itemGetButton(item))
            get->setText(QStringLiteral("Read"));
    // These buttons are looked up by object name, and a name with no button behind it is passed
    // over.
    for (const char *name : {"btnSet_Output_stream_A", "btnSet_Output_stream_B", "btnSetStreamId_A",
                             "btnSetStreamId_B", "btnChASdtInsertSet", "btnChBSdtInsertSet", "btnChANitInsertSet",
                             "btnChBNitInsertSet"})
        if (auto *set = findChild<QPushButton *>(QLatin1String(name)))
            set->setText(QStringLiteral("Setting"));
    if (auto *mapping = findChild<QGroupBox *>(QStringLiteral("gbPidMapping")))
        mapping->setTitle(QStringLiteral("Pid Mapping"));
}

TfmDev *CreateTfmMul12In2Out(QWidget *owner)
{
    return new TfmMul12In2Out(owner);
}

} // namespace orvik
