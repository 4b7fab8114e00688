#pragma once

#include "panels/qam/qam_large_output_part.h"

#include <QtWidgets/QFrame>

#include <array>
#include <memory>

class QGroupBox;
class QPushButton;

namespace orvik {

// The second QAM output design of a 0x4F card: eight RF channels in two parts of four, each part a
// 76-byte block read with 'G' 0x4F 0x3A card part and written with 'G' 0x4F 0x3B card part. Get
// reads part 1 then part 2; Set converts both parts first, then writes part 1, part 2, part 1,
// part 2, each write read back. The status read (0x06) shows each channel's overflow and rate,
// after the hardware variant of part 1. The parts are built when the page is first needed.
class TQamV2OutputPage : public QFrame
{
    Q_OBJECT

public:
    explicit TQamV2OutputPage(QWidget *parent = nullptr);

    // Card number and address; called once before InitPage.
    void SetCard(int card, TAddressGetters address);
    // Captions the group boxes and the buttons; the parts are made on first use.
    void InitPage();
    void EnsureParts();

    // Part 1's variant, then the output status: off the GUI thread, one at a time.
    void RefreshStatus();
    bool statusBusy() const { return *m_statusBusy; }

    QGroupBox *group(int index) const { return m_groups.at(std::size_t(index)); }
    TQamLargeOutputPart *part(int index);

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnGetClick();
    void btnSetClick();

    int m_card = 1;
    TAddressGetters m_address;
    std::array<QGroupBox *, 2> m_groups{};
    std::array<TQamLargeOutputPart *, 2> m_parts{};
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
};

} // namespace orvik
