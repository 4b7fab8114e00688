#pragma once

#include "toolbox/psi/tuner_input_params.h"

#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvik::test {

// Every list of a set of tuner frames (the DVB-C constellation, the DVB-S LNB voltage and 22 kHz
// tone, the DVB-T bandwidth and transmission mode): a value read that no row holds shows no row and
// reads back as read; a value a row holds shows that row, and a pick reads back as the pick.
// `show(kind, record)` shows a record; `read(kind, record)` reads the frames into it.
template <typename Frames, typename Show, typename Read>
void CheckTunerListsKeepTheValueRead(const Frames &frames, Show show, Read read)
{
    struct List {
        std::uint8_t kind;
        QComboBox *combo;
        std::uint8_t TTunerInputParams::*field;
    };
    const List lists[] = {{2, frames.dvbc->cbdvbcConstellation, &TTunerInputParams::selection1},
                          {3, frames.dvbs->cbdvbsVolLNB, &TTunerInputParams::selection1},
                          {3, frames.dvbs->cbdvbs22KHz, &TTunerInputParams::selection2},
                          {5, frames.dvbt->cbdvbtBandwidth, &TTunerInputParams::selection1},
                          {5, frames.dvbt->cbdvbtTransMode, &TTunerInputParams::selection2}};
    // The value read, the row picked (-1 none), the row shown, the value read back.
    const struct {
        std::uint8_t read;
        int pick;
        int shown;
        std::uint8_t back;
    } cases[] = {{9, -1, -1, 9}, {0xFF, -1, -1, 0xFF}, {1, -1, 1, 1}, {1, 0, 1, 0}, {9, 1, -1, 1}};
    for (const List &list : lists) {
        for (const auto &c : cases) {
            TTunerInputParams record{47400, 10600, 6875, 0, 0, 0, 0};
            record.*list.field = c.read;
            show(list.kind, record);
            const std::string name = list.combo->objectName().toStdString();
            EXPECT_EQ(list.combo->currentIndex(), c.shown) << name << " " << int(c.read);
            if (c.pick >= 0)
                list.combo->setCurrentIndex(c.pick);
            read(list.kind, record);
            EXPECT_EQ(record.*list.field, c.back) << name << " " << int(c.read) << " " << c.pick;
        }
    }
}

} // namespace orvik::test
