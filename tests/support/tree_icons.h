#pragma once

#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidgetItem>

#include <gtest/gtest.h>

namespace orvik::test {

// Both nodes show a picture, and not the same one (a routed and a not-routed program).
inline ::testing::AssertionResult ShowDifferentIcons(const QTreeWidgetItem *a, const QTreeWidgetItem *b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "a node is missing";
    const QIcon first = a->icon(0);
    const QIcon second = b->icon(0);
    for (const auto &[node, icon] : {std::pair{a, first}, std::pair{b, second}})
        if (icon.isNull())
            return ::testing::AssertionFailure() << "\"" << node->text(0).toStdString() << "\" shows no picture";
    if (first.cacheKey() == second.cacheKey())
        return ::testing::AssertionFailure() << "\"" << a->text(0).toStdString() << "\" and \""
                                             << b->text(0).toStdString() << "\" show the same picture";
    return ::testing::AssertionSuccess();
}

} // namespace orvik::test
