#pragma once

#include "editors/nit/nit_frame_base.h"

namespace orvik {

// The cable NIT frame of the QAM modulator panels: cable transport streams only, no logical
// channel descriptor, the version number kept in an edit of the frame. The owner binds the send
// button to its own handler, which sends BuildNitPackets in its own datagram.
class TfmQamNIT : public NitFrameBase {
    Q_OBJECT
public:
    explicit TfmQamNIT(QWidget *parent = nullptr);

    void InitTexts();
    // Also the version, back to 1.
    void ForgetChoices() override;

    QLabel *lblVersion;
    QLineEdit *edtD43Version_number;

protected:
    std::optional<int> nextVersion() override;
    void versionUsed(int version) override;
    NitFileForm fileForm() const override { return NitFileForm::CableOnly; }
    NitEntryList *targetList() const override { return lvCable; }
};

} // namespace orvik
