/*
 * Gives panels with one card page their common base, with two helpers that show or hide parts of
 * an output page and a scrambler page. The constructor makes the layout that placeCard fills and
 * stores the type that later goes into the requests and the identity check. queryLayout waits for
 * its answer on the calling thread, while readVariant hands its exchanges to a background poll and
 * delivers them through a callback, with m_variantBusy keeping two such reads from overlapping.
 */
#include "panels/qam/tfm_qam_single_card_panel.h"

#include "panels/qam/qam_output_page.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using panels::QamVariantOutcome;

TfmQamSingleCardPanel::TfmQamSingleCardPanel(QWidget *owner, int type, const char *panelClass) : TfmDev(owner)
{
    setObjectName(QLatin1String(panelClass));
    FDevType = type;
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
}

void TfmQamSingleCardPanel::placeCard(QWidget *card)
{
    layout()->addWidget(card);
}

TAddressGetters TfmQamSingleCardPanel::address()
{
    return {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
}

void TfmQamSingleCardPanel::FactorySetting()
{
    // The shell sends the factory setting itself; nothing is read again here.
}

TfmDev::DeviceProbe TfmQamSingleCardPanel::IdentityProbe() const
{
    return [type = FDevType](const QString &ip, int port) {
        TDevStatusReply record;
        QueryDeviceStatus(ip, port, record);
        return record.typeCode == type;
    };
}

QamVariantOutcome TfmQamSingleCardPanel::queryLayout()
{
    const std::array<std::uint8_t, 3> request{0x47, std::uint8_t(FDevType), panels::kQamVariantQuery};
    std::array<std::uint8_t, panels::kQamVariantAnswerSize> answer{};
    int carried = 0;
    const TExchangePartScope named(QStringLiteral("hardware variant"));
    if (!QueryPayloadEcho(GetDeviceIp(), GetDevicePort(), request, answer, 1000, &carried))
        return QamVariantOutcome::Default;
    // Only the bytes that arrived are judged, not the zeros left in the rest of the buffer; a
    // negative count gives an empty span.
    return panels::QamVariantOutcomeOf(std::span(answer).first(std::size_t(std::max(carried, 0))));
}

bool TfmQamSingleCardPanel::readVariant(int lastWord, bool flagsWhenChangedTo16,
                                        std::function<void(const TQamVariantRead &)> apply)
{
    // Address and type are copied on the calling thread, so the background work never has to ask
    // the panel for them.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::uint8_t type = std::uint8_t(FDevType);
    return PollOffGuiThread<TQamVariantRead>(
        this, m_variantBusy,
        [ip, port, type, lastWord, flagsWhenChangedTo16] {
            TQamVariantRead r;
            r.featuresOk = QueryDeviceFeatures(ip, port, r.features) >= 0;
            bool ok = false;
            r.variant = QueryHardwareVariant(ip, port, &ok);
            r.variantOk = ok;
            // With lastWord 9000, a word of 12000 asks for the flags; 12000 after 12000, or a
            // change to 9500, does not.
            if (flagsWhenChangedTo16 && ok && int(r.variant) != lastWord && r.variant >= 10000) {
                r.flagsAsked = true;
                // The reply must hold at least 67 bytes, 3 before the flags and the 64 flags
                // themselves; flags may be used only when flagsOk is true.
                r.flagsOk = QueryCmd3(ip, port, 0x47, type, 0x30, r.flags) >= 3 + int(r.flags.size());
            }
            return r;
        },
        std::move(apply));
}

// Going back from two groups to three shows the third group again, so the call can be repeated
// with either value.
void LayOutQamOneCardGroups(TQamOutputPage *out, bool twoGroups)
{
    const int groups = twoGroups ? 2 : 3;
    for (int g = 0; g < groups; ++g) {
        out->group(g)->setTitle(panels::QamGroupCaption(g));
        out->group(g)->setVisible(true);
    }
    if (twoGroups)
        out->group(2)->setVisible(false);
}

void ShowScramblerCaChannel(TfmScramblerPage *page, int index, bool shown)
{
    if (!page || index < 0 || index >= int(page->Channels.size()))
        return;
    if (page->pgc && index < page->pgc->count())
        page->pgc->setTabVisible(index, shown);
    const TfmScramblerPage::ChannelControls &ch = page->Channels[std::size_t(index)];
    for (QWidget *w : std::initializer_list<QWidget *>{ch.acIndex, ch.ecmId, ch.ecmPid})
        if (w)
            w->setVisible(shown);
    // Label names count channels from 1, so index 0 looks for lblCH1ACIndex; a label that is not
    // found is passed over.
    const int digit = index + 1;
    for (const QString &name : {QStringLiteral("lblCH%1ACIndex").arg(digit), QStringLiteral("lblCH%1EcmId0x").arg(digit),
                                QStringLiteral("lblCH%1EcmPid0x").arg(digit)})
        if (auto *label = page->findChild<QLabel *>(name))
            label->setVisible(shown);
}

} // namespace orvik
