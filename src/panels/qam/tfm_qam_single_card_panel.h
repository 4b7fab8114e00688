#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/qam_card_blocks.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/device_identity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvik {

class TfmScramblerPage;
class TQamOutputPage;

// What one variant refresh read: the feature record and the hardware variant word (each only when
// the device answered), and on request the 64 input enable flags of command 0x30 (only from a
// reply that carried all of them).
struct TQamVariantRead
{
    bool featuresOk = false;
    TDevFeatures features;
    bool variantOk = false;
    unsigned variant = 0;
    bool flagsAsked = false;
    bool flagsOk = false;
    std::array<std::uint8_t, 64> flags{};
};

// The QAM card panels that hold a single card (types 0x4A, 0x4D, 0x4F): the card page fills the
// panel, card number 1. This base gives the family's identity check (the status record's type word
// read low byte first), the empty factory setting, the one-card layout query and the variant
// refresh read, which runs off the GUI thread.
class TfmQamSingleCardPanel : public TfmDev
{
    Q_OBJECT

public:
    TfmQamSingleCardPanel(QWidget *owner, int type, const char *panelClass);

    void FactorySetting() override;
    DeviceProbe IdentityProbe() const override;

    // A variant refresh read is under way.
    bool variantPollPending() const { return *m_variantBusy; }

protected:
    TAddressGetters address();
    void placeCard(QWidget *card);
    // The hardware variant query 'G' T 0x1B (1000 ms); the default outcome when it is not answered.
    panels::QamVariantOutcome queryLayout();
    // Reads features and variant word off the GUI thread; with `flagsWhenChangedTo16` also the
    // 0x30 input flags when the word differs from `lastWord` and is 10000 or more. `apply` runs on
    // the GUI thread. False when a read was still under way (this one skipped).
    bool readVariant(int lastWord, bool flagsWhenChangedTo16, std::function<void(const TQamVariantRead &)> apply);

private:
    std::shared_ptr<bool> m_variantBusy = std::make_shared<bool>(false);
};

// The output groups of a one-card layout: groups 1 and 2 for the two-group outcomes, else 1 to 3,
// captioned in order.
void LayOutQamOneCardGroups(TQamOutputPage *out, bool twoGroups);

// Shows or hides CA channel `index` (0..3) of a scrambler page: its property tab and its six
// per-program controls (AC index box, ECM id and ECM PID edits and their labels).
void ShowScramblerCaChannel(TfmScramblerPage *page, int index, bool shown);

} // namespace orvik
