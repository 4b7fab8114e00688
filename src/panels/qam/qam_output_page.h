#pragma once

#include "panels/qam/qam_large_output_part.h"
#include "panels/qam/qam_output_part.h"

#include <QtWidgets/QFrame>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QPushButton;

namespace orvik {

// The kind of output part a copy of the page holds.
enum class QamPartKind { Small, Large };

struct TQamOutputPageProfile
{
    QamPartKind kind = QamPartKind::Small;
    TQamOutputPartProfile part;
    TQamLargePartProfile large;
    // 0x4A, 0x90: every status tick first reads the hardware variant for the large parts.
    bool refreshesVariants = false;
    bool bilingualButtons = false; // 0x4A, 0x4D, 0x4F: "Get" and "Set" from the shared texts
};

// The QAM output page of a card: three output parts of four RF channels in three group boxes, a
// Get that reads the three parts, a Set that writes them twice (parts 1, 2, 3, 1, 2, 3) once all
// three have converted, and the status read 'G' T 0x06 card whose twelve records fill the parts'
// frequency, overflow and rate displays. The parts are built when the page is first needed.
class TQamOutputPage : public QFrame
{
    Q_OBJECT

public:
    TQamOutputPage(QWidget *parent, const TQamOutputPageProfile &profile);

    // Card number and address; called once before InitPage.
    void SetCard(int card, TAddressGetters address);
    // Captions the group boxes from the card/part table; the parts are made on first use.
    void InitPage();
    // Makes the parts (once).
    void EnsureParts();

    // The status read, off the GUI thread; its result is shown when it comes (one at a time).
    // `rounds` reads in a row (the last answers are shown).
    void RefreshStatus(int rounds = 1);
    bool statusBusy() const { return *m_statusBusy; }

    // Large parts (0x4A, 0x90): reads the hardware variant off the GUI thread and hands it to the
    // parts; an unanswered read changes nothing. The card page calls it when the panel is
    // activated or deactivated.
    void ResetVariants();
    // Forgets the variant the page last took, without a request (the next status tick reads it).
    void ForgetVariants() { m_variant.reset(); }
    bool variantBusy() const { return *m_variantBusy; }
    // Large parts (0x4F): the output mode the card page read; the parts apply it at once.
    void SetOutputMode(unsigned mode);
    // Large parts (0x4F): how a Get reads the output mode of the bound unit while the parts have
    // none (the card page's status read). `read` holds only copies and runs first in the Get's job;
    // `take` gets what it read on the window's thread once the job is Done (and hands the mode over
    // with SetOutputMode). No hook, or no read: nothing is asked.
    struct TOutputModeRead
    {
        std::function<std::optional<QByteArray>()> read;
        std::function<void(const QByteArray &record)> take;
    };
    std::function<TOutputModeRead()> OutputModeRead;

    QGroupBox *group(int index) const { return m_groups.at(std::size_t(index)); }
    TQamOutputPart *part(int index);
    TQamLargeOutputPart *largePart(int index);

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnGetClick();
    void btnSetClick();
    void showStatus(const QByteArray &records);
    void takeVariant(std::optional<unsigned> variant);

    TQamOutputPageProfile m_profile;
    int m_card = 1;
    TAddressGetters m_address;
    std::array<QGroupBox *, 3> m_groups{};
    std::array<TQamOutputPart *, 3> m_parts{};
    std::array<TQamLargeOutputPart *, 3> m_large{};
    std::optional<unsigned> m_variant; // the last variant or output mode, for parts made later
    bool m_partsMade = false;
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_variantBusy = std::make_shared<bool>(false);
};

// The output status read: 'G' T 0x06 card (500 ms). The bytes after the 4 echoed ones, as many as
// the reply carried; nothing when the reply does not echo the request or carries nothing more.
std::optional<QByteArray> QueryOutputStatus(int type, int card, const QString &ip, int port);

} // namespace orvik
