#pragma once

// Stand-in for the shared delivery-system name tables until the toolbox tables land.

#include <QtCore/QString>

#include <span>

namespace orvik::nit_names {

struct Row {
    const char *text;
    int value;
};

std::span<const Row> CableModulation();
std::span<const Row> SatelliteModulation();
std::span<const Row> Polarization();

int ValueOf(std::span<const Row> rows, const QString &text); // -1 when none
QString TextOf(std::span<const Row> rows, int value);         // empty when none

} // namespace orvik::nit_names
