#include "toolbox/widgets/kept_item.h"

#include "toolbox/tables/conversion_error.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace orvik {

TKeptItem::TKeptItem(QObject *owner, QString what, std::function<void()> forget)
    : TKeptState(owner,
                 [this, forget = std::move(forget)] {
                     Clear();
                     if (forget)
                         forget();
                 })
    , m_what(std::move(what))
{
}

void TKeptItem::Filled(TUnitPart from)
{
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
    if (m_fromFile)
        return true;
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

QString notFilledMessage(const std::vector<const TKeptItem *> &missing, const QWidget *control, const QString &page,
                         const QString &sends = QString())
{
    QStringList names;
    for (const TKeptItem *item : missing)
        if (!item->what().isEmpty() && !names.contains(item->what()))
            names << item->what();
    const QString pageName = PageNameOf(control, page);
    QString message = sends.isEmpty() ? ReadFirstMessage(pageName) : ReadFirstMessage(pageName, sends);
    if (!names.isEmpty())
        message += QStringLiteral(" Not read: %1.").arg(names.join(QStringLiteral(", ")));
    return message;
}

void refuseNotFilled(const std::vector<const TKeptItem *> &missing, const QWidget *control, const QString &page,
                     const QString &sends = QString())
{
    if (!missing.empty())
        throw ConversionError(notFilledMessage(missing, control, page, sends));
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
    refuseNotFilled(NotFilledFor(items, to), control, page);
}

void RequireFilled(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                   const QString &sends)
{
    refuseNotFilled(NotFilled(writes), control, page, sends);
}

void RequireFilledToWrite(const std::vector<TKeptWrite> &writes, const QWidget *control, const QString &page,
                          const QString &action)
{
    const std::vector<const TKeptItem *> missing = NotFilled(writes);
    if (missing.empty())
        return;
    // The first write whose item is missing names where the refused write would have gone.
    const TKeptWrite &to = *std::find_if(writes.begin(), writes.end(),
                                         [&](const TKeptWrite &write) { return write.item == missing.front(); });
    throw ConversionError(notFilledMessage(missing, control, page)
                          + QStringLiteral(" %1 sent nothing to %2:%3.").arg(action, to.to.ip).arg(to.to.port));
}

void RequireFilled(std::initializer_list<const TKeptItem *> items, const TUnitPart &to, const QWidget *control,
                   const QString &page)
{
    RequireFilled(std::vector<const TKeptItem *>(items), to, control, page);
}

std::vector<const TKeptItem *> KeptItemsUnder(const QObject *root)
{
    std::vector<const TKeptItem *> items;
    if (!root)
        return items;
    if (const auto *own = qobject_cast<const TKeptItem *>(root))
        items.push_back(own);
    for (const TKeptItem *item : root->findChildren<TKeptItem *>())
        items.push_back(item);
    return items;
}

} // namespace orvik
