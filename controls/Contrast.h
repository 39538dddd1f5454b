#pragma once

#include <algorithm>
#include <cmath>

namespace kolbrant {

// A colour as its red, green and blue parts, 0 to 255.
struct TRgb {
    int Red = 0, Green = 0, Blue = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

// The contrast ratio of two colours, from 1 to 21, by their relative
// luminance as the web's accessibility guidelines define it.
inline double ContrastRatio(const TRgb& a, const TRgb& b) {
    auto luminance = [](const TRgb& colour) {
        auto linear = [](int part) {
            double c = part / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.Red) + 0.7152 * linear(colour.Green) +
               0.0722 * linear(colour.Blue);
    };
    double lighter = std::max(luminance(a), luminance(b));
    double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A colour for quiet text (a hint) on this background: the text colour mixed
// with the background as far as a contrast of 4.5:1 against the background,
// the least the guidelines ask of text, allows; the text colour itself when
// even that has less.
inline TRgb QuietTextColor(const TRgb& text, const TRgb& background) {
    constexpr double kLeastContrast = 4.5;
    for (int share = 50; share < 100; share += 5) {
        auto mix = [&](int t, int b) { return (t * share + b * (100 - share) + 50) / 100; };
        TRgb quiet{mix(text.Red, background.Red), mix(text.Green, background.Green),
                   mix(text.Blue, background.Blue)};
        if (ContrastRatio(quiet, background) >= kLeastContrast) return quiet;
    }
    return text;
}

// The background of a selection seen without the focus, on this view's
// background: the selection's own colour where it stands out by 3:1 or more,
// the least the guidelines ask of what must be seen; otherwise the text
// colour mixed into it until it does.
inline TRgb SeenSelectionColor(const TRgb& selection, const TRgb& text, const TRgb& background) {
    constexpr double kLeastContrast = 3.0;
    for (int share = 0; share < 100; share += 5) {
        auto mix = [&](int t, int s) { return (t * share + s * (100 - share) + 50) / 100; };
        TRgb seen{mix(text.Red, selection.Red), mix(text.Green, selection.Green),
                  mix(text.Blue, selection.Blue)};
        if (ContrastRatio(seen, background) >= kLeastContrast) return seen;
    }
    return text;
}

// Black or white, whichever reads better on this background.
inline TRgb TextColorOn(const TRgb& background) {
    TRgb black{0, 0, 0}, white{255, 255, 255};
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

} // namespace kolbrant
