/*
 * Builds a panel of two groups of four chained switches and a row of lamps, and moves their state
 * to and from the device through three block bindings that share one pair of address getters. The
 * constructor creates the widgets, the bindings and the connections; InitUI then binds the blocks
 * once and sets the texts. Get fills the boxes group by group and replays the chain rule over
 * each, while Set collects both switch blocks and sends them one after the other. The status block
 * takes no part in either and is read by PollStatus alone.
 */
#include "panels/d11/d11_e1_adapter_panel.h"

#include "panels/core/d11_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::E1AsiToE1Requests;
using panels::E1StatusRequests;
using panels::E1ToAsiRequests;
using panels::kE1AsiToE1Layout;
using panels::kE1StatusLayout;
using panels::kE1ToAsiLayout;
using panels::kE1TreeType;

namespace {

// The boxes are children of the group, so Qt deletes them with it and the array holds plain
// pointers. Object names count from 1 while the array counts from 0: boxes[0] of the first group
// is "cbAsiToE1Ch1".
QGroupBox *d11ChannelGroup(QWidget *parent, const char *name, const QString &title, const char *boxPrefix,
                           std::array<QCheckBox *, 4> &boxes)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1StringView(name));
    auto *column = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        boxes[std::size_t(i)] = new QCheckBox(group);
        boxes[std::size_t(i)]->setObjectName(QLatin1StringView(boxPrefix) + QString::number(i + 1));
        boxes[std::size_t(i)]->setEnabled(i == 0); // channels 2..4 wait for the one before
        column->addWidget(boxes[std::size_t(i)]);
    }
    return group;
}

// The caption label is not returned, since its parent owns it and nothing here changes its text
// later. A lamp is red from the start, before any status has been read.
TYesNoShape *d11Lamp(QWidget *parent, const QString &name, QHBoxLayout *row, const QString &caption)
{
    auto *lamp = new TYesNoShape(parent);
    lamp->setObjectName(name);
    lamp->setFixedSize(16, 16);
    lamp->setLamp(LampColour::Red);
    row->addWidget(lamp);
    row->addWidget(new QLabel(caption, parent));
    return lamp;
}

} // namespace

TfmE1Adapter::TfmE1Adapter(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmE1Adapter"));
    FDevType = kE1TreeType;

    auto *column = new QVBoxLayout(this);
    auto *lamps = new QHBoxLayout;
    shpAsiLock = d11Lamp(this, QStringLiteral("shpAsiLock"), lamps, QStringLiteral("ASI"));
    for (int i = 0; i < 4; ++i)
        shpE1Lock[std::size_t(i)] = d11Lamp(this, QStringLiteral("shpE1H%1Lock").arg(i + 1), lamps,
                                            QStringLiteral("E1 %1").arg(i + 1));
    lamps->addStretch();
    column->addLayout(lamps);

    auto *groups = new QHBoxLayout;
    gbAsiToE1 = d11ChannelGroup(this, "gbAsiToE1", QStringLiteral("Asi -> E1"), "cbAsiToE1Ch", cbAsiToE1);
    gbE1ToAsi = d11ChannelGroup(this, "gbE1ToAsi", QStringLiteral("E1 -> Asi  "), "cbE1ToAsiCh", cbE1ToAsi);
    groups->addWidget(gbAsiToE1);
    groups->addWidget(gbE1ToAsi);
    groups->addStretch();
    column->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    column->addLayout(buttons);
    column->addStretch();

    // The chain rule runs on every change of channels 1..3, by hand or by the rule itself.
    for (auto *boxes : {&cbAsiToE1, &cbE1ToAsi}) {
        // The loop stops at index 2 because chain() also touches the box after the one it is
        // given. The lambda keeps a pointer to the member array, which lives as long as the panel
        // that is the connection's context.
        for (int i = 0; i < 3; ++i)
            connect((*boxes)[std::size_t(i)], &QCheckBox::toggled, this, [boxes, i] { chain(*boxes, i); });
    }

    // The getters ask the panel for its address each time they are called, so the bindings are not
    // tied to the address it had at construction.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_asiToE1 = new TBlockBinding(this, kE1AsiToE1Layout, E1AsiToE1Requests(), address);
    m_e1ToAsi = new TBlockBinding(this, kE1ToAsiLayout, E1ToAsiRequests(), address);
    m_status = new TBlockBinding(this, kE1StatusLayout, E1StatusRequests(), address);
    // A Get shows the boxes with their signals blocked; the rule then runs over each group.
    m_asiToE1->afterShow = [this](const QByteArray &) { chainAll(cbAsiToE1); };
    m_e1ToAsi->afterShow = [this](const QByteArray &) { chainAll(cbE1ToAsi); };

    connect(btnGet, &QPushButton::clicked, this, &TfmE1Adapter::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmE1Adapter::btnSetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
}

void TfmE1Adapter::InitUI()
{
    // InitUI may be called again: the texts are then set anew, but each binder is bound only the
    // first time.
    if (!m_bound) {
        for (TBlockBinding *binding : {m_asiToE1, m_e1ToAsi, m_status})
            binding->binder().Bind();
        m_bound = true;
    }
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    const TextId channels[] = {TextId::Channel1, TextId::Channel2, TextId::Channel3, TextId::Channel4};
    for (std::size_t i = 0; i < 4; ++i) {
        cbAsiToE1[i]->setText(Text(channels[i]));
        cbE1ToAsi[i]->setText(Text(channels[i]));
    }
}

// The index must be 0..2. Checking a box only unlocks the next one; clearing it locks and clears
// all that follow. With all four on, clearing the first gives chain(0), which clears the second,
// then chain(1) and chain(2), which clear the third and fourth.
void TfmE1Adapter::chain(const std::array<QCheckBox *, 4> &boxes, int index)
{
    QCheckBox *next = boxes[std::size_t(index + 1)];
    if (boxes[std::size_t(index)]->isChecked()) {
        next->setEnabled(true);
    } else {
        next->setEnabled(false);
        next->setChecked(false); // runs the rule for the next channel in turn
        // setChecked emits toggled only on a real change and not while signals are blocked. If the
        // second box is already clear and the third is on, no signal comes from the second, and
        // this direct call is what clears the third.
        if (index + 1 < 3)
            chain(boxes, index + 1);
    }
}

// Going upwards matters, as each step settles the box that the next step looks at. A block shown
// as on, off, on, on ends as on, off, off, off.
void TfmE1Adapter::chainAll(const std::array<QCheckBox *, 4> &boxes)
{
    for (int i = 0; i < 3; ++i)
        chain(boxes, i);
}

// The second direction is read only after the first succeeded; otherwise its boxes keep what they
// showed.
void TfmE1Adapter::btnGetClick()
{
    if (m_asiToE1->Get() != BlockExchangeResult::Ok)
        return;
    m_e1ToAsi->Get();
}

void TfmE1Adapter::btnSetClick()
{
    // Both directions were read from the bound adapter before the first write goes out: after
    // binding the boxes show nothing of it. The E1-to-ASI switches go only once the ASI-to-E1 ones
    // were answered (the reply is not examined further).
    SetBlocks({{m_asiToE1, m_e1ToAsi}}, btnSet, QStringLiteral("Parameters"), {}, [this](const TCollectedBlocks &blocks) {
        const QString ip = GetDeviceIp();
        const int port = GetDevicePort();
        // The collected blocks come in the order of the binding list passed to SetBlocks, so index
        // 0 belongs to m_asiToE1 and index 1 to m_e1ToAsi. Reordering one list means reordering
        // the other.
        return TWriteSteps{{QStringLiteral("ASI to E1 channels"), BlockWriteSend(ip, port, m_asiToE1->requests(), blocks[0]), {}, 0},
                           {QStringLiteral("E1 to ASI channels"), BlockWriteSend(ip, port, m_e1ToAsi->requests(), blocks[1]), {}, 1}};
    });
}

void TfmE1Adapter::PollStatus()
{
    m_status->Poll();
}

TfmDev *CreateTfmE1Adapter(QWidget *owner)
{
    return new TfmE1Adapter(owner);
}

} // namespace orvik
