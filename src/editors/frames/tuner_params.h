#pragma once

// The tuner parameter record comes with the toolbox's PSI part; until that part is in every build,
// the same record is declared here.
#if __has_include("toolbox/psi/tuner_input_params.h")
#include "toolbox/psi/tuner_input_params.h"
#else
#include <QtGlobal>

namespace orvik {

struct TTunerInputParams {
    quint32 frequency = 0;
    quint32 lnbFrequency = 0;
    quint32 symbolRate = 0;
    quint8 selection1 = 0;
    quint8 selection2 = 0;
    quint8 reserved1 = 0;
    quint8 reserved2 = 0;

    bool operator==(const TTunerInputParams &) const = default;
};

} // namespace orvik
#endif
