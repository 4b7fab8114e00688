#pragma once

// The NIT frames in a device-panel walk (panel_walk.h). A frame's buttons stay disabled until its
// "Replace NIT" is ticked, and its Set and Save carry only a NIT the operator composed for the unit
// bound (a network id, the transport-stream entries confirmed in its entry dialog). The walk's press
// of a check box turns it over, and the Add it confirms stores what the entry dialog holds.

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/nit_frame_base.h"
#include "editors/nit/tfrm_nit_editing.h"
#include "support/panel_walk.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <vector>

namespace orvik::test {

// While it lives, the walk's presses compose a NIT in every NIT frame under the roots, as an operator
// does for the unit bound: the entry lists are emptied (a row an earlier pass confirmed with the
// dialog's texts blank is no entry a NIT can carry, and the frame refuses to send it); "Replace NIT"
// is unticked, so that the walk's press of it ticks it and enables Add, Save and Set before they are
// pressed; the network id holds "1"; the entry dialog's TS ID and original network id hold "1", so
// that the Add the walk confirms (asked afresh) stores a whole entry. On leaving, each frame's
// network id and dialog texts are as they were, and "Replace NIT" is unticked again, so that later
// passes press the frame as they did without it.
class ComposedNits
{
public:
    explicit ComposedNits(const QList<QWidget *> &roots)
    {
        for (const QWidget *root : roots)
            for (NitFrameBase *frame : root->findChildren<NitFrameBase *>()) {
                TfrmNitEditing *dialog = frame->findChild<TfrmNitEditing *>();
                m_frames.push_back({frame, frame->edtNetworkId->text(),
                                    dialog ? dialog->edtTs_Id->text() : QString(),
                                    dialog ? dialog->edtOriginal_Network_Id->text() : QString()});
                for (NitEntryList *list : frame->findChildren<NitEntryList *>())
                    list->clear();
                set(frame, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
            }
    }
    // For presses of the declared controls alone (which leave "Replace NIT" and Add alone): ticks
    // "Replace NIT" and confirms one entry in Add in every frame, as the operator composes a NIT before
    // its Set.
    std::vector<PressRecord> Compose(ControlPresser &presser) const
    {
        std::vector<PressRecord> records;
        for (const Frame &was : m_frames) {
            if (!was.frame)
                continue;
            if (!was.frame->cbReplaceNitTable->isChecked())
                records.push_back(presser.Press(was.frame->cbReplaceNitTable, WalkSeams::Answer::Ok));
            if (was.frame)
                records.push_back(presser.Press(was.frame->btnQam_Add, WalkSeams::Answer::Ok));
        }
        return records;
    }
    ~ComposedNits()
    {
        for (const Frame &was : m_frames)
            if (was.frame)
                set(was.frame, was.networkId, was.tsId, was.originalNetworkId);
    }
    ComposedNits(const ComposedNits &) = delete;
    ComposedNits &operator=(const ComposedNits &) = delete;

private:
    struct Frame {
        QPointer<NitFrameBase> frame;
        QString networkId, tsId, originalNetworkId;
    };
    static void set(NitFrameBase *frame, const QString &networkId, const QString &tsId, const QString &originalNetworkId)
    {
        frame->cbReplaceNitTable->setChecked(false);
        frame->cbReplaceNitTableClick();
        frame->edtNetworkId->setText(networkId);
        if (auto *dialog = frame->findChild<TfrmNitEditing *>()) {
            dialog->edtTs_Id->setText(tsId);
            dialog->edtOriginal_Network_Id->setText(originalNetworkId);
            WalkSeams::AskAfresh(dialog);
        }
    }

    std::vector<Frame> m_frames;
};

} // namespace orvik::test
