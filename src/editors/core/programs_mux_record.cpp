#include "editors/core/programs_mux_record.h"

#include <algorithm>

namespace orvik {

QByteArray MuxProgramNodeRecord::programNameText() const
{
    const auto end = std::find(programName.begin(), programName.end(), '\0');
    return QByteArray(programName.data(), qsizetype(end - programName.begin()));
}

} // namespace orvik
