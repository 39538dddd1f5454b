#pragma once

#include <algorithm>
#include <functional>

namespace kolbrant {

// Edges of the form a control keeps its distance to when the form is resized.
enum TAnchor : unsigned {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};
using TAnchors = unsigned;

using TNotifyEvent = std::function<void()>;

// The colours a form can be given: the system's own.
enum TColor {
    clBtnFace, // the face of buttons, the usual background of a window
};

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// Where a control placed at design bounds goes when the form's client area is
// grown by (dx, dy) from its design size. A control tied to the left and right
// edges stretches with the form; one tied to the right edge alone moves with
// it; likewise for top and bottom. Otherwise the control keeps its current
// size (a label sized to its text).
inline TBounds AnchoredBounds(const TBounds& design, const TBounds& current, int dx, int dy,
                              TAnchors anchors) {
    bool left = anchors & akLeft, right = anchors & akRight;
    bool top = anchors & akTop, bottom = anchors & akBottom;
    TBounds bounds;
    bounds.Left = design.Left + (right && !left ? dx : 0);
    bounds.Top = design.Top + (bottom && !top ? dy : 0);
    bounds.Width = std::max(left && right ? design.Width + dx : current.Width, 0);
    bounds.Height = std::max(top && bottom ? design.Height + dy : current.Height, 0);
    return bounds;
}

// Where a window with these outer bounds goes so that the whole of it is in
// the area (the screen's, less its panels): where it stands when it fits;
// otherwise moved into the area, and where still needed made smaller.
inline TBounds FittedBounds(const TBounds& window, const TBounds& area) {
    TBounds bounds = window;
    bounds.Width = std::min(window.Width, area.Width);
    bounds.Height = std::min(window.Height, area.Height);
    auto place = [](int at, int size, int areaAt, int areaSize) {
        return std::max(std::min(at, areaAt + areaSize - size), areaAt);
    };
    bounds.Left = place(window.Left, bounds.Width, area.Left, area.Width);
    bounds.Top = place(window.Top, bounds.Height, area.Top, area.Height);
    return bounds;
}

// A window's minimum outer size on a screen whose free area is this large:
// the minimum asked for, but no larger than the area, so that on a small
// screen (a large scale) the whole window still fits.
inline int MinimumWithin(int minimum, int area) {
    return area > 0 ? std::min(minimum, area) : minimum;
}

} // namespace kolbrant
