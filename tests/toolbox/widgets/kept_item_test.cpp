/*
 * Checks the record of where a page item's value came from, and the roles that controls declare.
 * An item is filled for one unit and part, or from a file, and RequireFilled() compares that with
 * the target before a write, throwing an error that names what is missing. ForgetKeptState()
 * empties the records below an object. The last test shows that a button's role comes from its
 * declaration and not from its caption.
 */
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// Same address, different ports.
const TUnitPart kA{QStringLiteral("10.0.0.1"), 5000, {}};
const TUnitPart kB{QStringLiteral("10.0.0.1"), 5001, {}};

TEST(KeptItem, FilledOnlyForTheUnitAndPartItCameFrom)
{
    QObject owner;
    TKeptItem item(&owner, QStringLiteral("TS ID"));
    EXPECT_FALSE(item.IsFilledFor(kA));
    item.Filled(kA);
    EXPECT_TRUE(item.IsFilledFor(kA));
    EXPECT_FALSE(item.IsFilledFor(kB)) << "another port is another unit";
    EXPECT_FALSE(item.IsFilledFor({kA.ip, kA.port, QByteArray("\x01", 1)})) << "another part of the unit";
    item.FilledFromFile();
    EXPECT_TRUE(item.IsFilledFor(kB)) << "a file the operator chose goes to any unit bound now";
    item.Filled(TUnitPart{});
    // The item was just filled with this same empty part and still does not count as filled, so
    // equal parts alone are not enough.
    EXPECT_FALSE(item.IsFilledFor(TUnitPart{})) << "an unbound panel has read nothing";
}

TEST(KeptItem, RebindingClearsTheRecordAndRunsTheOwnersForget)
{
    QObject panel;
    auto *frame = new QObject(&panel);
    int forgotten = 0;
    auto *item = new TKeptItem(frame, QStringLiteral("bit rate"), [&] { ++forgotten; });
    item->Filled(kA);
    // The item hangs on a child of the panel and is still reached. Its callback runs once, and the
    // item itself stays registered, only empty.
    ForgetKeptState(&panel);
    EXPECT_FALSE(item->IsFilled());
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(KeptItemsUnder(&panel).size(), 1u);
}

TEST(KeptItem, TheCheckRefusesAsAWholeNamingThePageAndWhatWasNotRead)
{
    QTabWidget tabs;
    auto *page = new QWidget;
    tabs.addTab(page, QStringLiteral("Output"));
    auto *button = new QPushButton(page);
    TKeptItem tsId(page, QStringLiteral("TS ID"));
    TKeptItem rate(page, QStringLiteral("bit rate"));
    tsId.Filled(kA);
    // A null entry in the list is passed over and is not reported as missing.
    EXPECT_NO_THROW(RequireFilled({&tsId, nullptr}, kA, button, QStringLiteral("fallback")));
    try {
        // One missing item refuses the whole write. The error names the title of the tab that
        // holds the button, and it lists "bit rate" but not the item that was filled.
        RequireFilled({&tsId, &rate}, kA, button, QStringLiteral("fallback"));
        FAIL() << "a write with an item not read went ahead";
    } catch (const ConversionError &error) {
        const QString text = error.message();
        EXPECT_TRUE(text.contains(QStringLiteral("Output"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("bit rate"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TS ID"))) << text.toStdString();
    }
    // The first item is filled, but for the other port, so both count as missing here.
    EXPECT_EQ(NotFilledFor({&tsId, &rate}, kB).size(), 2u);
}

TEST(KeptItem, ControlsDeclareWhatTheyDoWhateverTheirCaption)
{
    // A caption that names an action declares nothing: the button has no role until it declares one.
    for (const char *caption : {"Get", "&Read", "Refresh", "Set", "Confirm", "Send", "Apply", "Modify", "Save", "Write"}) {
        QPushButton button(QString::fromLatin1(caption));
        // The two calls differ for an undeclared button: this one gives an empty optional, while
        // DeviceButtonRoleOf() falls back to None.
        EXPECT_FALSE(DeclaredRoleOf(&button).has_value()) << caption;
        EXPECT_EQ(DeviceButtonRoleOf(&button), DeviceButtonRole::None) << caption;
    }
    QPushButton set(QStringLiteral("Set"));
    DeclareControl(&set, DeviceButtonRole::Writes);
    EXPECT_EQ(DeclaredRoleOf(&set), DeviceButtonRole::Writes);
    EXPECT_EQ(DeviceButtonRoleOf(&set), DeviceButtonRole::Writes);
    // A plain QObject can carry a role too, not just a button.
    QObject action;
    DeclareControl(&action, DeviceButtonRole::Reads);
    EXPECT_EQ(DeclaredRoleOf(&action), DeviceButtonRole::Reads);
    // A button that says Get and declares None stays out.
    QPushButton kept(QStringLiteral("Get"));
    DeclareControl(&kept, DeviceButtonRole::None);
    // A declared None is a value in the optional, so it can be told apart from a button that
    // declared nothing.
    EXPECT_EQ(DeclaredRoleOf(&kept), DeviceButtonRole::None);
    EXPECT_EQ(DeviceButtonRoleOf(&kept), DeviceButtonRole::None);
}

} // namespace
} // namespace orvik::test
