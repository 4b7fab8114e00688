#include "panels/base/tfm_dev.h"
#include "panels/core/declared_blocks.h"
#include "panels/panel_registry.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvik {
namespace {

struct RegisteredPanelKind {
    const char *panelClass;
    TPanelFactory factory;
};

std::vector<RegisteredPanelKind> EveryRegisteredPanelKindOfRegistry()
{
    std::vector<RegisteredPanelKind> kinds;
    for (const TPanelRegistration &row : PanelRegistrations())
        kinds.push_back({row.panelClass, row.factory});
    for (const TBuiltinPanel &row : BuiltinPanels())
        kinds.push_back({row.panelClass, row.factory});
    return kinds;
}

// In every panel the registry makes, each row of each block it binds finds a control of its kind,
// and each of those blocks is listed in DeclaredBlocks() (so the conformance tests walk it). A panel
// whose device speaks only item exchanges (the 0x60 multiplexer) binds no block.
TEST(PanelControlsTest, EveryRowOfEveryRegisteredPanelFindsAControlOfItsKind)
{
    SetLanguage(kLanguageEnglish);
    const auto &declared = panels::DeclaredBlocks();
    int built = 0;
    int withBlocks = 0;
    for (const RegisteredPanelKind &kind : EveryRegisteredPanelKindOfRegistry()) {
        SCOPED_TRACE(kind.panelClass);
        std::unique_ptr<TfmDev> panel(kind.factory(nullptr));
        ASSERT_NE(panel, nullptr);
        ++built;
        panel->InitUI();
        const auto bindings = panel->findChildren<TBlockBinding *>();
        if (!bindings.isEmpty())
            ++withBlocks;
        for (TBlockBinding *binding : bindings) {
            const TBlockLayout &layout = binding->layout();
            SCOPED_TRACE(layout.name);
            TBlockBinder probe(panel.get(), layout);
            EXPECT_EQ(probe.Bind(), QStringList());
            EXPECT_NE(std::find(declared.begin(), declared.end(), &layout), declared.end());
        }
    }
    EXPECT_GE(built, 3);
    EXPECT_GE(withBlocks, 3);
}

} // namespace
} // namespace orvik
