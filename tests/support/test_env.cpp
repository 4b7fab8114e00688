/*
 * Points the XDG settings and data folders, and the working directory, at a temporary folder that
 * lasts until the process ends.
 */
#include "test_env.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace orvik::test {

namespace {
std::unique_ptr<QTemporaryDir> g_root;
}

void isolateTestEnvironment()
{
    // A second call deletes the earlier folder with what it holds.
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvik-test-XXXXXX"));
    const QString config = g_root->path() + QStringLiteral("/config");
    const QString data = g_root->path() + QStringLiteral("/data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", data.toLocal8Bit().constData(), 1);
    QDir::setCurrent(data);
}

QString testRoot()
{
    // Empty until isolateTestEnvironment() has run.
    return g_root ? g_root->path() : QString();
}

} // namespace orvik::test
