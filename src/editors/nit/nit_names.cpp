/*
 * Looks up fixed tables of names and numbers in both directions, taking the first match; the spans
 * refer to static arrays and stay valid throughout the run.
 */
#include "editors/nit/nit_names.h"

namespace orvik::nit_names {

namespace {
constexpr Row kCable[] = {{"16 QAM", 1}, {"32 QAM", 2}, {"64 QAM", 3}, {"128 QAM", 4}, {"256 QAM", 5}};
constexpr Row kSatellite[] = {{"QPSK", 1}};
constexpr Row kPolarization[] = {
    {"linear - horizontal", 0}, {"linear - vertical", 1}, {"circular - left", 2}, {"circular - right", 3}};
} // namespace

std::span<const Row> CableModulation() { return kCable; }
std::span<const Row> SatelliteModulation() { return kSatellite; }
std::span<const Row> Polarization() { return kPolarization; }

// The text must match exactly, spaces included: "64 QAM" gives 3, "64QAM" gives -1.
int ValueOf(std::span<const Row> rows, const QString &text)
{
    for (const Row &r : rows)
        if (text == QLatin1String(r.text))
            return r.value;
    return -1;
}

QString TextOf(std::span<const Row> rows, int value)
{
    for (const Row &r : rows)
        if (r.value == value)
            return QString::fromLatin1(r.text);
    return {};
}

} // namespace orvik::nit_names
