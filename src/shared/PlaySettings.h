#pragma once

// The play settings both players offer, each in one table: the speeds with
// their rates, menu titles and keys, the zooms with their magnifications and
// menu titles, and the mono choice. A speed or a zoom more is one row more here
// (and the help screen's line on the speed keys).

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct SpeedSetting {
    float rate;
    const char* title; // the speed menu's item
    char key;          // the digit key that chooses it
};

struct ZoomSetting {
    double scale;
    const char* title; // the zoom menu's item
};

struct MonoSetting {
    bool on; // isMono
    const char* title;
};

namespace PlaySettings {

inline constexpr std::array<SpeedSetting, 4> speeds{{
    {0.5f, "0.5x", '1'},
    {1.0f, "1.0x", '2'},
    {1.5f, "1.5x", '3'},
    {2.0f, "2.0x", '4'},
}};

inline constexpr std::array<ZoomSetting, 4> zooms{{
    {1.0, "1.0x"},
    {1.5, "1.5x"},
    {2.0, "2.0x"},
    {3.0, "3.0x"},
}};

inline constexpr std::array<MonoSetting, 2> monos{{{true, "ON"}, {false, "OFF"}}};

// What a recording started afresh plays with: 1.0x, not magnified (and mono off).
inline constexpr std::uint8_t kFreshSpeedIndex = 1;
inline constexpr std::uint8_t kFreshZoomIndex = 0;

// The menu items of a table, in its order.
template <typename Row, std::size_t N> QStringList titlesOf(const std::array<Row, N>& rows) {
    QStringList titles;
    for (const Row& row : rows)
        titles.append(QLatin1String(row.title));
    return titles;
}

// The row of a table whose menu item is `title`; none for any other title.
template <typename Row, std::size_t N>
std::optional<std::uint8_t> indexOfTitle(const std::array<Row, N>& rows, const QString& title) {
    for (std::size_t index = 0; index < N; ++index)
        if (title == QLatin1String(rows[index].title))
            return static_cast<std::uint8_t>(index);
    return std::nullopt;
}

// The speed keys as the help screen lists them ("1 2 3 4").
inline QString speedKeysText() {
    QStringList keys;
    for (const SpeedSetting& speed : speeds)
        keys.append(QString(QLatin1Char(speed.key)));
    return keys.join(QLatin1Char(' '));
}

} // namespace PlaySettings

// Play rates by speedIndex.
inline constexpr std::array<float, PlaySettings::speeds.size()> speedRates = [] {
    std::array<float, PlaySettings::speeds.size()> rates{};
    for (std::size_t i = 0; i < rates.size(); ++i)
        rates[i] = PlaySettings::speeds[i].rate;
    return rates;
}();

// Magnifications by zoomIndex.
inline constexpr std::array<double, PlaySettings::zooms.size()> zoomScales = [] {
    std::array<double, PlaySettings::zooms.size()> scales{};
    for (std::size_t i = 0; i < scales.size(); ++i)
        scales[i] = PlaySettings::zooms[i].scale;
    return scales;
}();
