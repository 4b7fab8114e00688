#pragma once

#include "editors/nit/nit_frame_base.h"

#include <memory>

class QCheckBox;
class QPushButton;

namespace orvik {

struct TLcnBlock;
class TLastPicked;
class TfrmLcn;

// The NIT frame: network parameters, private and logical channel descriptors, cable and
// satellite transport streams; builds the NIT with the process-wide version counter, saves and
// loads the NIT file, and sends the packets to a four-output multiplexer unless its owner binds
// the send button to a handler of its own.
class TfmNIT : public NitFrameBase {
    Q_OBJECT
public:
    explicit TfmNIT(QWidget *parent = nullptr);
    ~TfmNIT() override;

    void InitTexts();
    // The device the frame's own send goes to (with the selected node's port).
    void setDeviceIp(const QString &ip) { m_deviceIp = ip.left(16); }
    QString deviceIp() const { return m_deviceIp; }
    // The port of the frame's own send; 0 (unset) sends to the selected node's port.
    void setDevicePort(int port) { m_devicePort = port; }
    int devicePort() const { return m_devicePort; }

    TLcnBlock &lcnBlock() { return *m_lcn; }
    // Also the outputs (the first alone) and an empty logical channel block.
    void ForgetChoices() override;

    NitEntryList *lvSatellite;
    QToolButton *btnQPSK_Add;
    QToolButton *&btnNitSave = btnSave;
    QCheckBox *rbToCh1;
    QCheckBox *rbToCh2;
    QPushButton *btnLcn;
    QPushButton *Button1;

public slots:
    void btnQPSK_AddClick();
    void btnSendClick();
    void btnLcnClick();
    void Button1Click();

protected:
    std::optional<int> nextVersion() override;
    void versionUsed(int version) override;
    QByteArray extraDescriptors(QString *error) override;
    NitFileForm fileForm() const override { return NitFileForm::Full; }
    NitEntryList *targetList() const override;
    QList<QWidget *> replaceControls() const override;
    QList<NitEntryRow> satelliteRows() const override;
    void appendLoaded(const NitContent &content) override;

private:
    QString m_deviceIp;
    int m_devicePort = 0;
    std::unique_ptr<TLcnBlock> m_lcn;
    TfrmLcn *m_lcnDialog = nullptr;
    TLastPicked *m_pickedList = nullptr;
};

} // namespace orvik
