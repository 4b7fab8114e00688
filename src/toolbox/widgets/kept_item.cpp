/*
 * Records where kept values came from and refuses writes of values that were not read from their
 * destination. Filled, FilledFromFile and Clear set an item's record, IsFilledFor compares it with
 * a destination, and the RequireFilled family collects the items that fail and throws a
 * ConversionError built from their names. The checks change nothing in the items, so a refused
 * write can be tried again after a read.
 */
#include "toolbox/widgets/kept_item.h"

#include "toolbox/tables/conversion_error.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace orvik {

TKeptItem::TKeptItem(QObject *owner, QString what, std::function<void()> forget)
    : TKeptState(owner,
                 [this, forget = std::move(forget)] {
                     // The record goes first, so the owner's forget function already sees the item
                     // as not filled. The lambda captures this but runs only on Forget, after
                     // construction has ended.
                     Clear();
                     if (forget)
                         forget();
                 })
    , m_what(std::move(what))
{
}

void TKeptItem::Filled(TUnitPart from)
{
    // The two kinds of origin replace each other: a read drops the file mark, and a file load
    // drops the unit.
    m_from = std::move(from);
    m_fromFile = false;
}

void TKeptItem::FilledFromFile()
{
    m_from.reset();
    m_fromFile = true;
}

void TKeptItem::Clear()
{
    m_from.reset();
    m_fromFile = false;
}

bool TKeptItem::IsFilledFor(const TUnitPart &to) const
{
    // A file value matches any destination, so this comes before the comparison of units.
    if (m_fromFile)
        return true;
    // Address, port and part must all match. An empty address never does, or two unknown units
    // would compare as the same one.
    return m_from && !m_from->ip.isEmpty() && *m_from == to;
}

std::vector<const TKeptItem *> NotFilledFor(const std::vector<const TKeptItem *> &items, const TUnitPart &to)
{
    std::vector<const TKeptItem *> missing;
    for (const TKeptItem *item : items)
        if (item && !item->IsFilledFor(to))
            missing.push_back(item);
    return missing;
}

namespace {

QString unitAddress(const TUnitPart &to)
{
    // An empty result makes ReadFirstMessage say "this device" instead of showing a bare port.
    return to.ip.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(to.ip).arg(to.port);
}

QString notFilledMessage(const std::vector<const TKeptItem *> &missing, const QWidget *control, const QString &page,
                         const QString &unit, const QString &sends = QString())
{
    QStringList names;
    // Items may share a name, as blocks of one list can; it is listed once, and unnamed items add
    // nothing to the list.
    for (const TKeptItem *item : missing)
        if (!item->what().isEmpty() && !names.contains(item->what()))
            names << item->what();
    const QString pageName = PageNameOf(control, page);
    QString message = sends.isEmpty() ? ReadFirstMessage(pageName, unit) : ReadFirstMessage(pageName, sends, unit);
    if (!names.isEmpty())
        message += QStringLiteral(" Not read: %1.").arg(names.join(QStringLiteral(", ")));
    return message;
}

void refuseNotFilled(const std::vector<const TKeptItem *> &missing, const QWidget *control, const QString &page,
                     const QString &unit, const QString &sends = QString())
{
    if (!missing.empty())
        throw ConversionError(notFilledMessage(missing, control, page, unit, sends));
}

// The write whose item is the first missing one: where the refused write would have gone.
const TKeptWrite &firstRefused(const std::vector<TKeptWrite> &writes, const std::vector<const TKeptItem *> &missing)
{
    // Needs a non-empty `missing` built from these same `writes`: the search result is
    // dereferenced without a test for the end, so callers return or branch on an empty list first.
    return *std::find_if(writes.begin(), writes.end(),
                         [&](const TKeptWrite &write) { return write.item == missing.front(); });
}

// The items of `writes` not filled for where each goes, in order.
std::vector<const TKeptItem *> NotFilled(const std::vector<TKeptWrite> &writes)
{
    std::vector<const TKeptItem *> missing;
    for (const TKeptWrite &write : writes)
        if (write.item && !write.item->IsFilledFor(write.to))
            missing.push_back(write.item);
    return missing;
}

} // namespace

void RequireFilled(const std::vector<const TKeptItem *> &items, const TUnitPart &to, const QWidget *control,
                   const QString &page)
{
    refuseNotFilled(NotFilledFor(items, to), control, page, unitAddress(to));
}

void RequireFilled(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                   const QString &sends)
{
    const std::vector<const TKeptItem *> missing = NotFilled(writes);
    // The emptiness test guards firstRefused, whose result is needed here for the address; the
    // message names that one destination even when the missing items go to several.
    if (!missing.empty())
        refuseNotFilled(missing, control, page, unitAddress(firstRefused(writes, missing).to), sends);
}

void RequireFilledToWrite(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                          const QString &action)
{
    const std::vector<const TKeptItem *> missing = NotFilled(writes);
    if (missing.empty())
        return;
    const TKeptWrite &to = firstRefused(writes, missing);
    throw ConversionError(notFilledMessage(missing, control, page, unitAddress(to.to))
                          + QStringLiteral(" %1 sent nothing to %2:%3.").arg(action, to.to.ip).arg(to.to.port));
}

void RequireFilled(std::initializer_list<const TKeptItem *> items, const TUnitPart &to, const QWidget *control,
                   const QString &page)
{
    // The vector is built explicitly so that the call goes to the vector overload and not back to
    // this one.
    RequireFilled(std::vector<const TKeptItem *>(items), to, control, page);
}

std::vector<const TKeptItem *> KeptItemsUnder(const QObject *root)
{
    std::vector<const TKeptItem *> items;
    if (!root)
        return items;
    // findChildren looks at all levels below root but leaves out root itself, so root is tested
    // separately.
    if (const auto *own = qobject_cast<const TKeptItem *>(root))
        items.push_back(own);
    for (const TKeptItem *item : root->findChildren<TKeptItem *>())
        items.push_back(item);
    return items;
}

} // namespace orvik
