#include "panels/core/declared_blocks.h"
#include "support/block_form_conformance_tests.h"

// Every declared layout on a form of its own: each row finds its control, and showing a block then
// collecting it returns the block with undeclared and read-only bytes as read.
ORVIK_BLOCK_FORM_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks())

#include "support/block_conformance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvik::test {
namespace {

// The rows whose read values the exit clamp would repair: attenuations and RF frequencies of the
// DVB-T and DTMB modulators, the DS3 modulator and the four transmux settings blocks. Each is
// declared with limits, so the conformance test above sends a value of each back as read.
TEST(DeclaredForms, RowsWithAClampGoBackAsRead)
{
    struct Case {
        const char *layout;
        const char *control;
    };
    const Case cases[] = {
        {"DvbtParamBlock", "edtIf_electrical_level"},
        {"DvbtParamBlock", "edtRf"},
        {"DtmbParamBlock", "edtIf_electrical_level"},
        {"DtmbParamBlock", "edtRf"},
        {"DS3 modulator QAM", "edtFreq"},
        {"DS3 modulator QAM", "edtRf"},
        {"QPSK transmux settings", "edtFreq"},
        {"QPSK transmux settings", "edtRf"},
        {"QAM-input transmux settings", "edtFreq"},
        {"QAM-input transmux settings", "edtRf"},
        {"satellite transmux settings", "edtFreq"},
        {"satellite transmux settings", "edtRf"},
        {"transmux settings", "edtFreq"},
    };
    for (const Case &c : cases) {
        const TFieldRow *found = nullptr;
        for (const TBlockLayout *layout : panels::DeclaredBlocks()) {
            if (std::strcmp(layout->name, c.layout) != 0)
                continue;
            for (const TFieldRow &row : layout->rows)
                if (std::strcmp(row.control, c.control) == 0)
                    found = &row;
        }
        ASSERT_TRUE(found) << c.layout << " " << c.control;
        EXPECT_FALSE(ClampRepairedValues(*found).empty()) << c.layout << " " << c.control;
    }
}

} // namespace
} // namespace orvik::test
