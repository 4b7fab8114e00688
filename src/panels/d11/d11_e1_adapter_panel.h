#pragma once

#include "panels/base/tfm_dev.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TYesNoShape;

// Panel of the 4-channel ASI/E1 adapter (tree type 17). Each direction switches four channels on
// or off, and channel N + 1 can be on only while channel N is (the chain rule). Get reads both
// directions, Set writes both. While the device is online the five lock lamps follow its status.
class TfmE1Adapter : public TfmDev {
    Q_OBJECT

public:
    explicit TfmE1Adapter(QWidget *owner = nullptr);

    void InitUI() override;
    // Reads the status off the GUI thread; the lamps follow when the reply comes.
    void PollStatus() override;

    TBlockBinding *status() const { return m_status; }

    QGroupBox *gbAsiToE1 = nullptr;
    QGroupBox *gbE1ToAsi = nullptr;
    std::array<QCheckBox *, 4> cbAsiToE1{};
    std::array<QCheckBox *, 4> cbE1ToAsi{};
    TYesNoShape *shpAsiLock = nullptr;
    std::array<TYesNoShape *, 4> shpE1Lock{};
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    void btnGetClick();
    void btnSetClick();
    // The chain rule for channel `index` (0-based) of a group.
    static void chain(const std::array<QCheckBox *, 4> &boxes, int index);
    static void chainAll(const std::array<QCheckBox *, 4> &boxes);

    TBlockBinding *m_asiToE1 = nullptr;
    TBlockBinding *m_e1ToAsi = nullptr;
    TBlockBinding *m_status = nullptr;
    bool m_bound = false;
};

TfmDev *CreateTfmE1Adapter(QWidget *owner);

} // namespace orvik
