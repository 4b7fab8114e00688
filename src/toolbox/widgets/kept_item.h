#pragma once

#include "toolbox/widgets/kept_state.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QWidget;

namespace orvik {

// The unit a kept value came from: its address and port, and for a value the unit gives per channel,
// card or request, which one (`part`; empty for a value of the whole unit).
struct TUnitPart {
    QString ip;
    int port = 0;
    QByteArray part;
    bool operator==(const TUnitPart &) const = default;
};

// One value a panel or page keeps and writes back to its bound unit: a block, a list, a selection or
// a single value. It records where the value was filled from: read from a unit (Filled), typed or
// loaded for the unit the panel is bound to (also Filled, with that unit), or a file block that may
// go to any part of the unit (FilledFromFile). Rebinding clears the record (it is a TKeptState of its
// owner, so the panel's ForgetKeptState reaches it) and runs the owner's `forget`, which brings the
// value itself back to its not-read state.
//
// Every write and every save checks the items it sends, once, before its first datagram:
//
//   m_tsId = new TKeptItem(this, QStringLiteral("TS ID"), [this] { editTsId->clear(); });
//   ...on a read:   m_tsId->Filled({ip, port});
//   ...on a typed value:  m_tsId->Filled(BoundUnit());
//   ...in the Set:  RequireFilled({m_tsId, m_bitRate}, BoundUnit(), btnSet, QStringLiteral("Output"));
//
// A writer control is declared with DeclareControl (kept_state.h), so a walk over the panel finds it
// by what it does.
class TKeptItem : public TKeptState
{
    Q_OBJECT

public:
    TKeptItem(QObject *owner, QString what, std::function<void()> forget = {});

    const QString &what() const { return m_what; }

    // The value now holds what `from` gave (a read), or what the operator typed or loaded for it.
    void Filled(TUnitPart from);
    // The value came from a file the operator chose: it may go to any part of the unit the panel is
    // bound to now (rebinding clears it as any other).
    void FilledFromFile();
    // Not filled any more (a read that failed half way and emptied the value, or rebinding).
    void Clear();

    bool IsFilled() const { return m_from.has_value() || m_fromFile; }
    // Whether a write to `to` may carry the value: filled from that very unit and part, or from a file.
    bool IsFilledFor(const TUnitPart &to) const;
    // The unit it was read from, if it was read.
    const std::optional<TUnitPart> &from() const { return m_from; }

private:
    QString m_what;
    std::optional<TUnitPart> m_from;
    bool m_fromFile = false;
};

// The check before the first datagram of a write or a save: raises ConversionError, naming the page
// `control` lives on (else `page`) and what was not read, unless every item is filled for `to`.
// Null items are skipped.
void RequireFilled(std::initializer_list<const TKeptItem *> items, const TUnitPart &to, const QWidget *control,
                   const QString &page);
void RequireFilled(const std::vector<const TKeptItem *> &items, const TUnitPart &to, const QWidget *control,
                   const QString &page);
// The same for items that go to different parts of the unit (blocks of one Set with their own read
// requests): each item with the part its write goes to.
struct TKeptWrite {
    const TKeptItem *item = nullptr;
    TUnitPart to;
};
// For a press that sends something else than the items, the refusal names what it would have sent
// (`sends`, "the DPD command").
void RequireFilled(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                   const QString &sends = QString());
// The same check for the write `action` ("Set", a button's caption): the refusal also names the
// action and the address it would have gone to.
void RequireFilledToWrite(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                          const QString &action);
// The items of `items` not filled for `to` (for a write that sends only what was read).
std::vector<const TKeptItem *> NotFilledFor(const std::vector<const TKeptItem *> &items, const TUnitPart &to);

// Every TKeptItem under root (root's own included).
std::vector<const TKeptItem *> KeptItemsUnder(const QObject *root);

} // namespace orvik
