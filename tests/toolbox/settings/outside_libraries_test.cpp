/*
 * Runs the wrapper for optional libraries against real shared objects. Each test gets an empty
 * program folder, copies a stub into it under the file name the wrapper looks for, calls the
 * wrapper, and then asks the stub what it received. Warnings are caught through Qt's message
 * handler, so the tests can also count how often a missing library or entry is reported.
 */
#include "toolbox/settings/outside_libraries.h"

#include "support/test_env.h"

#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

// Must match the struct in the stub library field by field, since the test reads the stub's memory
// through it and no compiler check spans the two.
struct OutsideStubCall
{
    int calls;
    unsigned mode;
    quint32 address;
    unsigned port;
    unsigned char type;
    unsigned char b;
    unsigned char c;
    int kind;
};
using LastCallEntry = const OutsideStubCall *(*)();

// Kept at file scope because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList g_warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other messages are dropped while this handler is installed, so unrelated warnings cannot
    // disturb the counts.
    if (type == QtWarningMsg && qstrcmp(context.category, "orvik.outside") == 0)
        g_warnings.append(message);
}

// A program folder of its own, empty until a test places a library in it.
class OutsideLibrariesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        g_warnings.clear();
        previousHandler = qInstallMessageHandler(captureWarnings);
    }
    // If SetUp stops at its check, previousHandler is still null, and installing null brings back
    // Qt's default handler.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // One stub file can play any library, as only the name of the copy matters. Every copy is
    // loaded as a separate file with its own record, so call counts start at zero.
    QString place(const QString &fileName, const char *source = ORVIK_OUTSIDE_STUB)
    {
        const QString path = folder.filePath(fileName);
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(source), path));
        return path;
    }

    static const OutsideStubCall &lastCall(const QString &path)
    {
        // QLibrary does not unload when it goes out of scope, so the returned reference stays
        // valid.
        QLibrary library(path); // the same loaded file: its records
        const auto entry = reinterpret_cast<LastCallEntry>(library.resolve("OutsideStubLastCall"));
        EXPECT_NE(entry, nullptr);
        return *entry();
    }

    QTemporaryDir folder{test::testRoot() + QStringLiteral("/program-XXXXXX")};
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(OutsideLibrariesTest, LibraryFilesKeepTheirStem)
{
    EXPECT_EQ(OutsideLibraries::libraryFileName(QStringLiteral("Tessaly")), QStringLiteral("libTessaly.so"));
    EXPECT_EQ(OutsideLibraries::libraryFileName(QStringLiteral("libVarrow")), QStringLiteral("libVarrow.so"));
    // Only a leading lib is recognised as already present; a dll prefix is part of the stem.
    EXPECT_EQ(OutsideLibraries::libraryFileName(QStringLiteral("dllBrisket")), QStringLiteral("libdllBrisket.so"));
}

TEST_F(OutsideLibrariesTest, MissingLibraryDoesNothingIsLoggedOnceAndIsTriedAgain)
{
    OutsideLibraries libraries(folder.path());
    EXPECT_FALSE(libraries.showTableEditor(QStringLiteral("10.1.2.3"), 2));
    EXPECT_FALSE(libraries.showTableEditor(QStringLiteral("10.1.2.3"), 2));
    // Halvard and Tessaly each reported once, whatever the number of attempts.
    EXPECT_EQ(g_warnings.size(), 2) << g_warnings.join(QLatin1Char('\n')).toStdString();

    const QString path = place(QStringLiteral("libTessaly.so"));
    // The same object succeeds once the file exists, so a failed load must not be remembered as
    // final.
    EXPECT_TRUE(libraries.showTableEditor(QStringLiteral("10.1.2.3"), 2));
    const OutsideStubCall &call = lastCall(path);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.kind, 2);
    unsigned char address[4];
    std::memcpy(address, &call.address, 4);
    EXPECT_EQ(address[0], 10); // network order: first octet first in memory
    EXPECT_EQ(address[3], 3);
}

TEST_F(OutsideLibrariesTest, IsdbEditorAndPrecorrectionDialogCallTheirEntries)
{
    const QString isdb = place(QStringLiteral("libVarrow.so"));
    const QString precorrection = place(QStringLiteral("libdllBrisket.so"));
    OutsideLibraries libraries(folder.path());

    EXPECT_TRUE(libraries.showIsdbTableEditor(QStringLiteral("192.168.0.9"), 3));
    // The two copies hold separate records, so this call leaves the other library's count
    // untouched.
    EXPECT_EQ(lastCall(isdb).kind, 3);

    EXPECT_TRUE(libraries.showPrecorrectionDialog(1, QStringLiteral("192.168.0.9"), 0x12007, 0x94, 0x94, 1));
    const OutsideStubCall &call = lastCall(precorrection);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.mode, 1u);
    EXPECT_EQ(call.port, 0x2007u); // low 16 bits of the panel's port
    EXPECT_EQ(call.type, 0x94);
    EXPECT_EQ(call.b, 0x94);
    EXPECT_EQ(call.c, 1);
    EXPECT_TRUE(g_warnings.isEmpty());
}

TEST_F(OutsideLibrariesTest, LibraryWithoutTheEntryDoesNothing)
{
    place(QStringLiteral("libdllBrisket.so"), ORVIK_OUTSIDE_EMPTY_STUB);
    OutsideLibraries libraries(folder.path());
    // The stub loads but lacks the symbol, so the failure comes from the lookup. The second
    // attempt fails too without a second warning.
    EXPECT_FALSE(libraries.showPrecorrectionDialog(0, QStringLiteral("10.0.0.1"), 2007, 0x51, 0, 0));
    EXPECT_FALSE(libraries.showPrecorrectionDialog(0, QStringLiteral("10.0.0.1"), 2007, 0x51, 0, 0));
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QLatin1String("Show_NonLinear_Linear_V1_Dlg")));
}

} // namespace
} // namespace orvik
