#pragma once

#include "shell/core/user_file.h"
#include "shell/core/user_password.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QString>

#include <gtest/gtest.h>

namespace orvik::test {

// An empty folder of the running test's own, below the test root.
inline QString FreshTestFolder(const QString &prefix)
{
    const QString folder = testRoot() + QLatin1Char('/') + prefix
                           + QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Users 0 "admin" (administrator, "adminpw"), 1 "op" (operator, "oppw"), 2 "boss" (administrator,
// "bosspw"), passwords as digests.
inline void FillSampleUsers(TUserFile &users)
{
    const char *names[] = {"admin", "op", "boss"};
    const char *passwords[] = {"adminpw", "oppw", "bosspw"};
    const std::int8_t levels[] = {1, 0, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        users.UserNames[k].setText(names[k]);
        users.Passwords[k] = MakePasswordDigest(QString::fromLatin1(passwords[k]));
        users.Levels[k] = levels[k];
    }
    users.UserCount = 3;
}

} // namespace orvik::test
