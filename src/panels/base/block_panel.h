#pragma once

#include "panels/base/tfm_dev.h"

namespace orvik {

class TBlockBinding;

// A panel whose device keeps one parameter block behind a block binding: activating the panel, and
// the shell's factory reset, read the block again once the panel is bound to a unit that answers as
// its type. The panel makes the binding and hands it over with SetParams.
class TfmBlockPanel : public TfmDev {
    Q_OBJECT

public:
    explicit TfmBlockPanel(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void FactorySetting() override;

    TBlockBinding *Params() const { return m_params; }

protected:
    void SetParams(TBlockBinding *params) { m_params = params; }

private:
    TBlockBinding *m_params = nullptr;
};

} // namespace orvik
