/*
 * Ties one kept item to a NIT frame, so that edits made for one unit are not sent to another. Text
 * edits, row changes and a loaded file mark the item filled. Save and Set both pass through
 * Require, which tests that mark against the unit bound at that moment.
 */
#include "editors/nit/typed_nit.h"

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/nit_frame_base.h"
#include "toolbox/widgets/conversion_guard.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <array>

namespace orvik {

TTypedNit::TTypedNit(QWidget *owner, NitFrameBase *frame, std::function<TUnitPart()> boundUnit, QString page)
    : QObject(owner), m_owner(owner), m_frame(frame), m_boundUnit(std::move(boundUnit)), m_page(std::move(page))
{
    const std::array<QLineEdit *, 4> texts{frame->edtNetworkId, frame->edtNetworkName, frame->edtDescriptor_tag,
                                           frame->edtDescriptor_Content};
    m_item = new TKeptItem(this, QStringLiteral("NIT"), [this, texts] {
        // Emptying the frame can change rows of lvCable, whose model signals reach `typed` below.
        // Without this flag the emptied frame would count as typed again for the new unit. The
        // rollback restores the flag however the block is left.
        const QScopedValueRollback quiet(m_forgetting, true);
        m_frame->ForgetChoices();
        for (QAbstractButton *box : m_choices)
            if (box)
                box->setChecked(false);
        for (QComboBox *list : m_lists)
            if (list && list->count() > 0)
                list->setCurrentIndex(0);
        for (QLineEdit *edit : texts)
            edit->clear();
    });
    const auto typed = [this] {
        if (!m_forgetting)
            m_item->Filled(m_boundUnit());
    };
    for (QLineEdit *edit : texts)
        connect(edit, &QLineEdit::textEdited, this, typed);
    QAbstractItemModel *rows = frame->lvCable->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, typed);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, typed);
    connect(rows, &QAbstractItemModel::dataChanged, this, typed);

    // The frame's own click handlers go first; otherwise a click would run them as well, and Save
    // would skip Require.
    disconnect(frame->btnSave, &QToolButton::clicked, frame, nullptr);
    disconnect(frame->btnRead, &QToolButton::clicked, frame, nullptr);
    connect(frame->btnSave, &QToolButton::clicked, this, [this] {
        if (Require(m_frame->btnSave))
            m_frame->btnSaveClick();
    });
    frame->setSendGuard([this] { return Require(m_frame->btnSend); });
    connect(frame->btnRead, &QToolButton::clicked, this, [this] {
        // With no chooser set, or a cancelled choice that gives an empty path, the item keeps its
        // state; so does a failed load.
        const QString path = m_frame->chooseOpenFile ? m_frame->chooseOpenFile() : QString();
        if (!path.isEmpty() && m_frame->loadFromFile(path))
            m_item->FilledFromFile();
    });
}

bool TTypedNit::Require(const QWidget *control) const
{
    return GuardConversion([&] { RequireFilled({m_item}, m_boundUnit(), control, m_page); }, m_owner);
}

} // namespace orvik
