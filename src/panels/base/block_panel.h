#pragma once

#include "panels/base/tfm_dev.h"

class QBoxLayout;
class QPushButton;

namespace orvik {

class TBlockBinding;

// A panel whose device keeps one parameter block behind a block binding, with its Get and Set
// buttons: activating the panel, and the shell's factory reset, read the block again once the panel
// is bound to a unit that answers as its type. The panel makes the binding, hands it over with
// SetParams and then adds the button row with AddGetSetRow.
class TfmBlockPanel : public TfmDev {
    Q_OBJECT

public:
    explicit TfmBlockPanel(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void FactorySetting() override;
    // The first time: binds the block's controls and shows the kept block (zeros until the first
    // Get), then BindOnce. Every time: the buttons' captions.
    void InitUI() override;

    TBlockBinding *Params() const { return m_params; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    void SetParams(TBlockBinding *params) { m_params = params; }
    // Get and Set on a row of their own, to the right, at the foot of `column`; the block owns them.
    void AddGetSetRow(QWidget *parent, QBoxLayout *column);
    // What a panel binds once beside its block, in InitUI.
    virtual void BindOnce() {}

private:
    TBlockBinding *m_params = nullptr;
    bool m_bound = false;
};

} // namespace orvik
