/*
 * Builds two small parameter groups, data share and packet count, as rows of fields with Get and
 * Set buttons. Each builder makes the widgets, then a block binding over the group that ties them
 * to the device block of the given type, and returns plain pointers. The widgets belong to the
 * parent through Qt's ownership, so the returned struct must not be used once the parent is gone.
 */
#include "panels/qam/qam_card_groups.h"

#include "panels/core/d4d_blocks.h"
#include "panels/core/d90_blocks.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

namespace {

QPushButton *qamGroupButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QCheckBox *qamGroupCheck(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The group has no title and is not put into any outer layout: placing g.group is left to the
// caller.
TQamDataShareGroup MakeQamDataShareGroup(QWidget *parent, int type, TAddressGetters address)
{
    TQamDataShareGroup g;
    g.group = new QGroupBox(parent);
    g.group->setObjectName(QStringLiteral("GroupBox3"));
    auto *row = new QHBoxLayout(g.group);
    g.shareEmm = qamGroupCheck(g.group, "chkShareEMM", QStringLiteral("ShareEMM"));
    g.shareNit = qamGroupCheck(g.group, "chkShareNIT", QStringLiteral("ShareNIT"));
    g.filterInputCaInfo = qamGroupCheck(g.group, "chkFilterInputCaInfo", QStringLiteral("FilterInputCaInfo"));
    g.get = qamGroupButton(g.group, "btnGetData_share", QStringLiteral("Get"));
    g.set = qamGroupButton(g.group, "btnSetData_share", QStringLiteral("Set"));
    // The list type is spelled out because check boxes and buttons are different pointer types,
    // from which no common type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{g.shareEmm, g.shareNit, g.filterInputCaInfo, g.get, g.set})
        row->addWidget(w);
    row->addStretch();
    // The binding is handed the group and a layout, not the fields, so the named fields are put in
    // place before Bind.
    g.binding = new TBlockBinding(g.group, panels::kDataShareLayout, panels::DataShareRequests(type), std::move(address));
    g.binding->binder().Bind();
    g.binding->OwnButtons(g.get, g.set);
    return g;
}

TQamPacketCountGroup MakeQamPacketCountGroup(QWidget *parent, int type, TAddressGetters address)
{
    TQamPacketCountGroup g;
    g.group = new QGroupBox(parent);
    g.group->setObjectName(QStringLiteral("GroupBox4"));
    auto *row = new QHBoxLayout(g.group);
    auto *label = new QLabel(QStringLiteral("PACKETS_COUNT"), g.group);
    label->setObjectName(QStringLiteral("lblPkt_count"));
    g.edit = new QLineEdit(g.group);
    g.edit->setObjectName(QStringLiteral("edtPkt_count"));
    g.get = qamGroupButton(g.group, "btnPktCountGet", QStringLiteral("Get"));
    g.set = qamGroupButton(g.group, "btnPktCountSet", QStringLiteral("Set"));
    for (QWidget *w : std::initializer_list<QWidget *>{label, g.edit, g.get, g.set})
        row->addWidget(w);
    row->addStretch();
    // The type selects the requests, while the block layout is the same for each type.
    g.binding = new TBlockBinding(g.group, panels::kPacketCountLayout, panels::PacketCountRequests(type),
                                  std::move(address));
    g.binding->binder().Bind();
    g.binding->OwnButtons(g.get, g.set);
    return g;
}

} // namespace orvik
