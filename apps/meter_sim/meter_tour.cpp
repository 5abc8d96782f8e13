#include "apps/meter_sim/meter_tour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>


namespace meter_sim {
namespace {

enum class Display {
    Plain,        // d.ddddd
    Capacitance,  // 0.ddddd: the meter shows capacitance below one unit of its range
    Celsius,      // d.dd, "C", "00": the unit letter at index 13
    Fahrenheit,   // d.dd, "F", "00"
};

struct Station {
    std::uint8_t group;
    std::uint8_t function;
    Display display;
    double value;  // mantissa before drift
    int exponent;
    char sign;
};

// The tour, in the order shown.
constexpr Station kStations[] = {
    {0, 6, Display::Plain, 1.23456, 0, ' '},         // DC voltage, 1.23456 V
    {0, 5, Display::Plain, 2.30125, 2, ' '},         // AC voltage, 230 V
    {0, 7, Display::Plain, 1.20415, 1, ' '},         // AC+DC voltage, 12 V
    {0, 128, Display::Plain, 4.70213, 3, ' '},       // resistance, 4.7 kOhm
    {1, 128, Display::Plain, 1.23400, 1, ' '},       // continuity, 12 Ohm
    {0, 4, Display::Plain, 6.12340, -1, ' '},        // diode, 0.61 V
    {0, 8, Display::Capacitance, 0.47120, -7, ' '},  // capacitance ranges, one station each
    {0, 8, Display::Capacitance, 0.22050, -6, ' '},
    {0, 8, Display::Capacitance, 0.10030, -5, ' '},
    {0, 8, Display::Capacitance, 0.33010, -4, ' '},
    {0, 8, Display::Capacitance, 0.68020, -3, ' '},
    {0, 8, Display::Capacitance, 0.15040, -1, ' '},
    {2, 2, Display::Plain, 3.45670, -4, ' '},    // DC current, microamperes
    {2, 2, Display::Plain, 1.23450, -2, '-'},    // DC current, milliamperes
    {2, 2, Display::Plain, 1.50210, 0, ' '},     // DC current, amperes
    {2, 1, Display::Plain, 5.67810, -3, ' '},    // AC current, microamperes
    {2, 1, Display::Plain, 2.40130, -1, ' '},    // AC current, milliamperes
    {2, 1, Display::Plain, 1.00420, 0, ' '},     // AC current, amperes
    {2, 3, Display::Plain, 8.76540, -4, ' '},    // AC+DC current, microamperes
    {2, 3, Display::Plain, 4.32100, -2, ' '},    // AC+DC current, milliamperes
    {2, 3, Display::Plain, 2.10030, 0, ' '},     // AC+DC current, amperes
    {0, 0, Display::Celsius, 2.34, 1, ' '},      // temperature, 23.4 degrees C
    {0, 64, Display::Fahrenheit, 7.41, 1, ' '},  // temperature, 74.1 degrees F
    {4, 0, Display::Plain, 5.00120, 1, ' '},     // frequency, 50 Hz
    {8, 0, Display::Plain, 4.99870, 1, ' '},     // duty cycle, 50 %
    {8, 2, Display::Plain, 2.50100, 1, ' '},     // percent (4-20 mA), 25 %
    {32, 0, Display::Plain, 1.23450, 1, '-'},    // dBm, -12.3 dBm
};

constexpr double kDriftAmplitude = 0.004;  // relative
constexpr double kDriftPeriod = 40.0;      // replies
constexpr double kPi = 3.14159265358979323846;

void putText(protocol::Reading& reading, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), reading.display.begin() + static_cast<long>(at));
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::size_t MeterTour::stationCount() {
    return std::size(kStations);
}

protocol::Reading MeterTour::readingAt(std::size_t index) {
    const Station& station = kStations[(index / kRepliesPerStation) % stationCount()];
    protocol::Reading reading;
    reading.group = station.group;
    reading.function = station.function;
    reading.display.fill(' ');
    reading.display[0] = station.sign;
    reading.display[8] = 'E';
    reading.display[9] = station.exponent < 0 ? '-' : '+';
    reading.display[10] = static_cast<char>('0' + std::abs(station.exponent));

    if ((index + 1) % kOverRangeEvery == 0) {
        reading.status = 1;
        putText(reading, 1, "0.L    ");
        return reading;
    }

    const double drift =
        1.0 + kDriftAmplitude * std::sin(2.0 * kPi * static_cast<double>(index) / kDriftPeriod);
    switch (station.display) {
        case Display::Plain:
            putText(reading, 1, fixed(std::clamp(station.value * drift, 1.0, 9.99999), 5));
            break;
        case Display::Capacitance:
            putText(reading, 1, fixed(std::clamp(station.value * drift, 0.1, 0.99999), 5));
            break;
        case Display::Celsius:
        case Display::Fahrenheit:
            putText(reading, 1, fixed(std::clamp(station.value * drift, 1.0, 9.99), 2));
            reading.display[5] = station.display == Display::Celsius ? 'C' : 'F';
            putText(reading, 6, "00");
            break;
    }
    return reading;
}

std::vector<std::uint8_t> MeterTour::next() {
    return protocol::buildReply(readingAt(m_index++));
}

}  // namespace meter_sim
