/*
 * Checks how device types get their names and which of them are offered for adding. Subtypes are
 * registered first; the catalogue load then sets up the plain types and puts the registered pairs
 * behind them, with names from the string table. Two byte lists, one of types and one of subtype
 * groups, decide what may be added, and the list of addable devices takes its names from the
 * catalogue. The fixture gives each of its tests a fresh object, while the last test drives the
 * program-wide instance through free functions.
 */
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/string_table.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Takes ints so that values above 127, such as 0xFF, can stand in braces without a narrowing
// error.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The registrations the device panels make at start-up, then the catalogue load.
class DeviceTypesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        types.registerSubtypeName(0x4A, 0x2000, QStringLiteral("placeholder"));
        types.registerSubtypeName(0x4F, 0x4000, QStringLiteral("model 4000"));
        types.registerSubtypeName(0x4F, 0x8000, QStringLiteral("model 8000"));
        types.registerSubtypeName(0x4F, 0xE000, QStringLiteral("model E000"));
        types.registerSubtypeName(0x4F, 9, QStringLiteral("model 9"));
        // Comes after the registrations, whose order fixes the indexes: the first pair, 0x4A with
        // 0x2000, gets 255 and the fifth, 0x4F with 9, gets 259.
        types.loadCatalogue();
    }

    DeviceTypes types;
};

TEST_F(DeviceTypesTest, PlainTypesSitAtTheirOwnIndexAndUnknownPairsResolveToEntryZero)
{
    DevClassCatalogue &catalogue = types.catalogue();
    EXPECT_EQ(catalogue.find(0x4F, 0), 79);
    EXPECT_EQ(catalogue.find(0x14F, 0), 79); // only the low byte of the type counts
    // An unregistered subtype does not fall back to its plain type, entry 79, but to entry 0.
    EXPECT_EQ(catalogue.find(0x4F, 0x1234), 0);
    EXPECT_EQ(catalogue.name(0x4F, 0x1234), QStringLiteral("Unknown"));
    EXPECT_EQ(catalogue.name(0, 0), QStringLiteral("Unknown"));
    EXPECT_EQ(catalogue.name(0xFE, 0), QStringLiteral("Unknown")); // a type without a device
    EXPECT_EQ(catalogue.name(0x86, 0), LoadResString(50000 + 0x86));
    EXPECT_FALSE(catalogue.name(0x86, 0).isEmpty());
}

TEST_F(DeviceTypesTest, RegisteredSubtypesFollowThePlainTypesNamedFromTheStringTable)
{
    DevClassCatalogue &catalogue = types.catalogue();
    EXPECT_EQ(catalogue.find(0x4A, 0x2000), 255);
    EXPECT_EQ(catalogue.find(0x4F, 9), 259);
    EXPECT_EQ(catalogue.entry(256), (TDevClassInfo{0x4F, 0x4000, LoadResString(51103)}));
    EXPECT_EQ(catalogue.name(0x4A, 0x2000), LoadResString(50586));
    EXPECT_EQ(catalogue.name(0x4F, 0xE000), LoadResString(53663));
    EXPECT_EQ(catalogue.name(0x4F, 9), LoadResString(52383));
    // In these cases the id is 50000 plus the type plus 256 times a subtype number. Subtype 9
    // counts as 9: 50000 + 79 + 2304 = 52383. A large subtype counts by its top four bits: 0x8000
    // is 8, which gives 52127.
    EXPECT_EQ(DevSubtypeStringId(0x4F, 9), 52383);
    EXPECT_EQ(DevSubtypeStringId(0x4F, 0x8000), 52127);
    EXPECT_EQ(types.subtypes().count(), 5);
    // The registry keeps the name given at registration, although the catalogue shows the
    // string-table text for the same pair.
    EXPECT_EQ(types.subtypes().at(0).name, QStringLiteral("placeholder"));
}

TEST_F(DeviceTypesTest, EmptyNameFallsBackToTheTypeInHexAndIsStored)
{
    // The fixture's object has already loaded its catalogue, and this pair has to be registered
    // before the load.
    DeviceTypes fresh;
    fresh.registerSubtypeName(0x4F, 3, QStringLiteral("no string-table text")); // id 50847: none
    fresh.loadCatalogue();
    DevClassCatalogue &catalogue = fresh.catalogue();
    // The order of these three checks matters: name() writes D4F into the entry, so nameOrEmpty()
    // is empty before that call and filled after it.
    EXPECT_TRUE(catalogue.nameOrEmpty(0x4F, 3).isEmpty());
    EXPECT_EQ(catalogue.name(0x4F, 3), QStringLiteral("D4F"));
    EXPECT_EQ(catalogue.nameOrEmpty(0x4F, 3), QStringLiteral("D4F"));
    EXPECT_EQ(catalogue.entry(0).name, QStringLiteral("Unknown"));
}

TEST(EnabledTypeListsTest, TypeAndSubtypeListsDecideWhatIsOffered)
{
    struct Case
    {
        QByteArray typeList;
        // Pairs of type and subtype group up to an 0xFF marker. The pair 0x4F, 4 admits subtype
        // 0x8000, since 0x8000 / 0x2000 is 4.
        QByteArray subtypeList;
        int type;
        int subtype;
        bool enabled;
    };
    const Case cases[] = {
        {bytes({0xFF, 0xFF}), bytes({0xFF, 0xFF}), 0x4F, 0x8000, true},
        {bytes({0xFF}), bytes({0x4F, 4, 0xFF}), 0x4F, 0x8000, true},
        {bytes({0xFF}), bytes({0x4F, 0, 0xFF}), 0x4F, 0x8000, false},
        {bytes({0xFF}), bytes({0x4F, 0, 0xFF}), 0x4F, 0, true},
        {bytes({0xFF}), bytes({0x4F, 0, 0xFF}), 0x4F, 5000, true}, // 1001..8191 share group 0
        {bytes({0xFF}), bytes({0x4F, 9, 0xFF}), 0x4F, 9, true},   // small subtypes are their own group
        {bytes({0xFF}), bytes({0xFE}), 0x4F, 0, false},           // 0xFE: nothing addable
        {bytes({3, 0x4F, 0xFF}), bytes({0xFE}), 0x4F, 0, false},
        {bytes({3, 0x4F, 0xFF}), bytes({0xFF}), 0x4F, 0, true},
        {bytes({3, 0xFF, 0x4F}), bytes({0xFF}), 0x4F, 0, false},  // after the end marker
        {bytes({3}), bytes({0xFF}), 0x4F, 0, false},              // list ends with its bytes
        {bytes({}), bytes({0xFF}), 3, 0, false},                  // empty list enables nothing
        {bytes({0xFF}), bytes({0x4F}), 0x4F, 0, false},           // half a pair
    };
    for (const Case &c : cases) {
        EnabledTypeLists lists;
        lists.setTypeList(c.typeList);
        lists.setSubtypeList(c.subtypeList);
        // Both lists have to let the pair through: a type list naming 0x4F does not help against a
        // subtype list of 0xFE.
        EXPECT_EQ(lists.isSubtypeEnabled(c.type, c.subtype), c.enabled)
            << c.typeList.toHex().constData() << " / " << c.subtypeList.toHex().constData() << " type "
            << c.type << " subtype " << c.subtype;
    }
}

TEST(EnabledTypeListsTest, TypeListAloneAndSubtypeGroups)
{
    EnabledTypeLists lists;
    lists.setTypeList(bytes({3, 5, 0xFF, 7}));
    EXPECT_TRUE(lists.isTypeEnabled(5));
    EXPECT_FALSE(lists.isTypeEnabled(7));
    // The low byte, 3, is in the list, yet the type is refused: unlike the catalogue search, this
    // check takes the whole number.
    EXPECT_FALSE(lists.isTypeEnabled(0x103));
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(0x2000), 1);
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(0x4000), 2);
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(0xE000), 7);
    // Up to 1000 a subtype is its own group; the larger ones here are divided by 0x2000, so 0xE000
    // gives 7 and 1001 gives 0.
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(1000), 1000);
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(1001), 0);
    EXPECT_EQ(EnabledTypeLists::subtypeGroup(8191), 0);
}

TEST_F(DeviceTypesTest, BuildDevListOffersTheFifteenLegacyKindsFromTheCompiledResources)
{
    types.buildDevList();
    EXPECT_TRUE(types.enabledLists().isSubtypeEnabled(0x4F, 0xE000));
    AddableDevList &list = types.devList();
    ASSERT_EQ(list.count(), 15);
    // Types 7 and 14 are absent, so a position in the list cannot serve as a type number.
    const int expected[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(list.type(i), expected[i]);
        EXPECT_EQ(list.name(i), types.catalogue().name(expected[i], 0));
    }

    // Building again starts from an empty list; entries beyond it come from the catalogue too.
    types.buildDevList();
    types.addDevListEntry(0x57);
    ASSERT_EQ(list.count(), 16);
    EXPECT_EQ(list.name(15), QStringLiteral("New 4in1 Encoder"));
}

TEST_F(DeviceTypesTest, AddDevListTypeSkipsDisabledTypes)
{
    types.enabledLists().setTypeList(bytes({0x86, 0xFF}));
    types.addDevListType(0x88, 0);
    types.addDevListType(0x86, 0);
    types.addDevListEntry(0x88); // the unchecked form
    AddableDevList &list = types.devList();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.type(0), 0x86);
    EXPECT_EQ(list.type(1), 0x88);
}

TEST_F(DeviceTypesTest, ListsStopAtTheirCapacity)
{
    // The three entries past the capacity are dropped without an error.
    for (int i = 0; i < AddableDevList::kCapacity + 3; ++i)
        types.addDevListEntry(1);
    EXPECT_EQ(types.devList().count(), AddableDevList::kCapacity);

    SubtypeRegistry registry;
    for (int i = 0; i < SubtypeRegistry::kCapacity + 1; ++i)
        registry.add(0x4F, i, QString());
    EXPECT_EQ(registry.count(), SubtypeRegistry::kCapacity);
    EXPECT_EQ(registry.at(SubtypeRegistry::kCapacity).type, 0); // outside the range: empty entry
}

using DeviceTypesDeathTest = DeviceTypesTest;

TEST_F(DeviceTypesDeathTest, IndexBeyondTheCountStopsTheProgram)
{
    // This style runs the test afresh in a child process instead of continuing from a bare fork,
    // which matters once the process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    types.addDevListEntry(1);
    // With one entry, index 1 is the first one outside. The pattern is a regular expression, hence
    // the escaped parentheses.
    EXPECT_DEATH(types.devList().name(1), "Index<GetDevCount\\(\\)");
}

TEST(DeviceTypesGlobalTest, TheProgramInstanceAnswersUnderTheSharedNames)
{
    RegisterSubtypeName(0x4F, 0x8000, QStringLiteral("model"));
    LoadDevClassCatalogue();
    BuildDevList();
    // The instance is shared by the whole process, so another test registering a subtype on it
    // would change this count.
    EXPECT_EQ(SubtypeNameCount(), 1);
    EXPECT_EQ(SubtypeNameAt(0).subtype, 0x8000);
    EXPECT_EQ(PlainDevTypeCount(), 255);
    // The plain types fill entries 0 to 254, so the first registered pair lands on 255.
    EXPECT_EQ(FindDevClass(0x4F, 0x8000), 255);
    EXPECT_EQ(GetDevTypeName(0x4F, 0x8000), DevClassName(0x4F, 0x8000));
    EXPECT_EQ(DevClassNameOrEmpty(0x4F, 0), DevClassName(0x4F, 0));
    EXPECT_TRUE(IsDevTypeEnabled(0x4F));
    EXPECT_TRUE(IsDevSubtypeEnabled(0x4F, 0x8000));
    ASSERT_EQ(GetDevCount(), 15);
    EXPECT_EQ(GetDevType(0), 1);
    EXPECT_EQ(GetDevName(0), DevClassName(1, 0));
    AddDevListType(0x86, 0);
    EXPECT_EQ(GetDevCount(), 16);
    FreeDevList();
    EXPECT_EQ(GetDevCount(), 0);
}

} // namespace
} // namespace orvik
