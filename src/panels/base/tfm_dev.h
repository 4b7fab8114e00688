#pragma once

#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

class QAbstractButton;
class QLabel;
class QTimer;

namespace orvik {

class TImageList;
class TMainInterface;

// Base frame of every device panel. A panel lives on a tab sheet of the main window; the shell binds
// it to whichever tree node of its type is selected and drives it through the virtual operations
// below, whose order is fixed. While the panel is active its 1000 ms timer follows the device in the
// online list and calls PollStatus, WentOnline and WentOffline.
//
// Rebinding forgets. When SetDevice binds the panel to another address or port, everything kept
// from reads of the device left behind is forgotten before AddressChanged(true) runs: every
// TKeptState inside the panel (each TBlockBinding makes one; each TKeptItem, the record of where a
// hand-kept block, list, selection or value came from, is one) goes back to the not-read state, and
// a line on the panel says that it has not read its device since it was bound, until
// something inside it reads (a binding's Get or Poll, or NoteDeviceRead from a panel's own read).
class TfmDev : public QFrame, public TReadStateOwner, public TShowsUnit {
    Q_OBJECT

public:
    explicit TfmDev(QWidget *owner = nullptr);
    ~TfmDev() override;

    // Virtual operations, in slot order.
    virtual void SetDevice(const QString &ip, int port);
    virtual void SetOnline(bool online);
    virtual void SetActive(bool active);
    // Local Load and Local Save of the device's configuration file; false when the transfer failed.
    virtual bool LoadDevCfg(const QString &fileName);
    virtual bool SaveDevCfg(const QString &fileName);
    // After a Local Load or Local Save that returned false: true when a job of it did not end by
    // itself (the operator cancelled it, it was refused or its result dropped), which the job
    // runner told (not a failure of the panel). Reading it clears it.
    bool TakeTransferCancelled() { return std::exchange(m_transferCancelled, false); }
    // After a Local Save that failed: why, when the transfer knows ("the file could not be
    // written ..."); empty otherwise. Reading it clears it.
    QString TakeTransferFailure() { return std::exchange(m_transferFailure, QString()); }
    // After a Local Load, whatever it returned: true when its end was told already (the device did
    // not come back, or the panel told its own stop: a file it could not read, a write the unit did
    // not take). Reading it clears it.
    bool TakeLoadEndTold() { return std::exchange(m_loadEndTold, false); }
    // After a Local Load that took the file whole: what its one row adds ("the unit's restart was
    // not waited for"); empty when nothing. Reading it clears it.
    QString TakeLoadEndNote() { return std::exchange(m_loadEndNote, QString()); }
    virtual void InitUI();
    virtual void Reserved1();
    virtual void Reserved2();
    virtual void Reserved3();
    // Called after the shell has sent the factory-setting request and waited for the device; the
    // base does nothing, panels reset their controls or read the device again.
    virtual void FactorySetting();
    virtual int Restart();
    virtual int SaveToFlash();
    virtual int GetVersion(int &hardware, int &software);
    // True when ip:port answers as a device of this panel's type (asks IdentityProbe).
    virtual bool IsMyDevice(const QString &ip, int port);
    // True when the panel is bound to a node and that node answers as a device of this panel's type;
    // a parked panel asks nothing.
    bool IsBoundToMyDevice() { return m_bound && IsMyDevice(FDevIp, FDevPort); }
    virtual void PollStatus();
    // The shell passes its image list once after creation, through HandImageList.
    virtual void SetImageList(TImageList *images);
    virtual void SaveOnClose();
    virtual bool Reserved4();
    virtual bool Reserved5();
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual void Undo();
    virtual void Redo();
    virtual void WentOnline();
    virtual void WentOffline();
    virtual void AddressChanged(bool changed);

    // How the shell gives a new panel its image list: the panel keeps it and hands it to every tree
    // inside it (TImageList::HandTo), whatever its own SetImageList does, and then SetImageList runs.
    static void HandImageList(TfmDev *panel, TImageList *images);

    // How the shell parks a panel it has just made, before any node of its type is selected:
    // SetDevice with "127.0.0.1" and port 0, the idle binding. A parked panel is bound to no node: it
    // does not count as online (IsDeviceOnline), its timer polls nothing, and it keeps no read
    // state to forget. The next SetDevice binds it to a node.
    static void Park(TfmDev *panel);
    // True once SetDevice bound the panel to a node (any SetDevice but the shell's idle one).
    bool IsBound() const { return m_bound; }

    void UpdateTimer();
    void SetMainInterface(TMainInterface *mainInterface);
    QString GetDeviceIp() const { return FDevIp; }
    int GetDevicePort() const { return FDevPort; }
    // The unit the panel is bound to, as a TKeptItem records it (`part` for a value per channel or card).
    TUnitPart BoundUnit(QByteArray part = {}) const { return {FDevIp, FDevPort, std::move(part)}; }
    // Whether `item` holds what the bound unit gave (or the operator typed or loaded for it).
    bool IsFilledForBound(const TKeptItem *item, QByteArray part = {}) const
    {
        return item && item->IsFilledFor(BoundUnit(std::move(part)));
    }
    int GetDeviceType() const { return FDevType; }
    bool IsActive() const { return FActive; }
    bool IsOnline() const { return FOnline; }
    TMainInterface *MainInterface() const { return FMainInterface; }
    // The shell's image list, null before SetImageList.
    TImageList *ImageList() const { return FImages; }
    // True when the panel is bound to a node and (bound IP, device type) is in the online list.
    bool IsDeviceOnline() const;

    // Kept state (see above): ForgetDevice runs every TKeptState inside the panel.
    void ForgetDevice();
    void NoteDeviceRead() override;
    void NotePartRead(const QString &part, bool read) override;
    // The parts whose last read failed since the unit was selected (the line names them).
    const QStringList &UnreadParts() const { return m_unreadParts; }
    bool HasReadDevice() const { return m_readSinceBinding; }
    // The bound unit and how many times the panel was bound anew: a device job's result is applied
    // only while the panel still shows the unit the job began with.
    TShownUnit ShownUnit() const override { return TShownUnit{FDevIp, FDevPort, m_bindings}; }
    // The line that says the panel has not read its device since it was bound (hidden otherwise).
    QLabel *ReadStateLabel() const { return m_readState; }

    // The panel's buttons that declared that they read from or write to its device (DeclareControl;
    // the kit declares the Get and Set buttons it owns). A caption declares nothing. The
    // conformance walk presses these.
    virtual QList<QAbstractButton *> DeviceButtons(DeviceButtonRole role) const;

    // How a device of this panel's type is known: a function that holds copies only, so that a
    // device job's worker may ask it (LoadDevCfg's wait for the restarted device) while the panel
    // lives on. A panel whose devices answer another way returns its own.
    using DeviceProbe = std::function<bool(const QString &ip, int port)>;
    virtual DeviceProbe IdentityProbe() const;

    // The longest wait of LoadDevCfg for the device to come back after a restore.
    static constexpr int kLoadWaitSeconds = 120;
    static constexpr int kTimerIntervalMs = 1000;

protected:
    // How long LoadDevCfg waits for the device to come back (kLoadWaitSeconds; tests shorten it).
    int FLoadWaitMs = kLoadWaitSeconds * 1000;

    // The timer handler. A panel that replaces it takes over the whole tick: the base's PollStatus,
    // WentOnline and WentOffline calls are then not made.
    virtual void Timer1Timer();
    // Whether the bound node is in the online list under `type` (a panel whose units are listed
    // under another type than its own asks with that one); false while the panel is parked.
    bool IsListedOnline(int type) const;

    // Sends the two bytes 'G', command to the bound device as a device job (progress form, Cancel)
    // and returns SendRequest's result; the reply (if any) is left in reply. A job that did not end
    // Done (told by the runner) returns -1 and leaves reply as it was.
    int SendTwoByteCommand(std::uint8_t command, std::uint8_t *reply, int replySize);
    // A configuration file transfer with the bound device as a device job (progress form, Cancel):
    // `transfer` runs on the job's worker with copies of the address and port. False when it failed
    // or was cancelled. A transfer that sends to the unit says what a Cancel may leave it holding
    // (`unitMayHold`, "part of the file").
    bool RunConfigTransfer(const QString &caption, std::function<bool(const QString &ip, int port)> transfer,
                           const QString &unitMayHold = QString());
    // A configuration transfer whose job did not end by itself says so here (RunConfigTransfer
    // does; a panel with a transfer of its own calls NoteTransferCancelled).
    void NoteTransferCancelled() { m_transferCancelled = true; }
    // A panel's Local Load that told its own end (a box, a write's row) says so: the shell adds none.
    void NoteLoadEndTold() { m_loadEndTold = true; }
    // Tells the operator what of the bound device's work failed, in the panel's words ("Set: the
    // device did not answer the BISS settings"). Within a press the report list gets one row per
    // device naming the page and the button, with every such text of the press; outside one, the
    // page and what started the read.
    void ReportDeviceFailure(const QString &what) const;

    QTimer *Timer1 = nullptr;
    QString FDevIp;            // at most 15 characters
    int FDevType = 0;          // set by the derived panel's constructor
    int FDevPort = 0;
    bool m_transferCancelled = false;
    QString m_transferFailure;
    bool m_loadEndTold = false;
    QString m_loadEndNote;
    bool FActive = false;
    TMainInterface *FMainInterface = nullptr;
    bool FOnline = false;
    TImageList *FImages = nullptr;

private:
    void showReadState();

    bool m_readSinceBinding = false;
    QStringList m_unreadParts;
    bool m_bound = false;
    bool m_parking = false;
    quint64 m_bindings = 0; // SetDevice calls that bound the panel anew, and the times it was left
    QLabel *m_readState = nullptr;
};

} // namespace orvik
