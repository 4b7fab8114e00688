#pragma once

#include "panels/core/d79_snapshots.h"
#include "panels/ipmux/d79_ip_mux_two_output.h"

#include <memory>

namespace orvik {

// Panel of the two-output IP remultiplexer (device type 0x79). After every change it makes to the
// device, and on activation, it downloads the device's configuration image as a snapshot; Undo and
// Redo of the main window upload an earlier or later snapshot of the same device.
class TfmD79 : public TfmIpMux2Out {
    Q_OBJECT

public:
    explicit TfmD79(QWidget *owner = nullptr);
    ~TfmD79() override;

    bool CanUndo() override;
    bool CanRedo() override;
    void Undo() override;
    void Redo() override;

    // Downloads the configuration image and records it in the bound device's history (only while
    // the device is online, and only when a whole image came).
    void TakeSnapshot();

    const panels::TD79Snapshots &snapshots() const { return *m_snapshots; }

protected:
    void DeviceChanged() override { TakeSnapshot(); }

private:
    void restore(bool undo);

    std::unique_ptr<panels::TD79Snapshots> m_snapshots;
};

TfmDev *CreateTfmD79(QWidget *owner);

} // namespace orvik
