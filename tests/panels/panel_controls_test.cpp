#include "panels/base/tfm_dev.h"
#include "panels/core/declared_blocks.h"
#include "panels/panel_registry.h"
#include "panels/tfm_pending_panel.h"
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
// and each of those blocks is listed in DeclaredBlocks() (so the conformance tests walk it).
TEST(PanelControlsTest, EveryRowOfEveryRegisteredPanelFindsAControlOfItsKind)
{
    SetLanguage(kLanguageEnglish);
    const auto &declared = panels::DeclaredBlocks();
    int built = 0;
    for (const RegisteredPanelKind &kind : EveryRegisteredPanelKindOfRegistry()) {
        SCOPED_TRACE(kind.panelClass);
        std::unique_ptr<TfmDev> panel(kind.factory(nullptr));
        ASSERT_NE(panel, nullptr);
        if (dynamic_cast<TfmPendingPanel *>(panel.get()))
            continue;
        ++built;
        panel->InitUI();
        const auto bindings = panel->findChildren<TBlockBinding *>();
        // The analog modulator speaks a serial protocol and binds no datagram block.
        if (QLatin1String(kind.panelClass) != QLatin1String("TfmAnalogModulator"))
            EXPECT_FALSE(bindings.isEmpty());
        for (TBlockBinding *binding : bindings) {
            const TBlockLayout &layout = binding->layout();
            SCOPED_TRACE(layout.name);
            TBlockBinder probe(panel.get(), layout);
            EXPECT_EQ(probe.Bind(), QStringList());
            EXPECT_NE(std::find(declared.begin(), declared.end(), &layout), declared.end());
        }
    }
    EXPECT_GE(built, 3);
}

} // namespace
} // namespace orvik
