#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kolbrant {

// The widest of a list's names: its row, and its width in pixels.
struct TNameWidth {
    int Row = -1;
    int Width = 0;
};

// Measuring every name with the font would cost more than listing the folder
// (a few microseconds a name). Each name is first estimated as the sum of its
// letters' advances, which kerning can only narrow; the names estimated widest
// are then measured exactly. The width is the larger of the two figures.
// name(row) gives a row's name in UTF-16 (any sequence of char16_t-like
// units), letterWidth(unit) a letter's advance, measure(row) the exact width.
template <class TName, class TLetterWidth, class TMeasure>
TNameWidth WidestName(std::size_t rows, TName name, TLetterWidth letterWidth, TMeasure measure) {
    constexpr std::ptrdiff_t kMeasured = 32;
    std::vector<std::pair<int, int>> estimates; // width, row
    estimates.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        int width = 0;
        for (auto letter : name(row))
            width += letterWidth(letter);
        estimates.emplace_back(width, static_cast<int>(row));
    }
    auto measured = estimates.begin() + std::min<std::ptrdiff_t>(kMeasured, estimates.size());
    std::partial_sort(estimates.begin(), measured, estimates.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    TNameWidth widest;
    for (auto it = estimates.begin(); it != measured; ++it) {
        int width = measure(it->second);
        if (width > widest.Width) widest = {it->second, width};
    }
    if (!estimates.empty()) widest.Width = std::max(widest.Width, estimates.front().first);
    return widest;
}

} // namespace kolbrant
