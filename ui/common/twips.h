// Window geometry is laid out in twips, 15 to one logical pixel.
#pragma once

#include <QRect>

namespace ui {

inline constexpr int kTwipsPerPixel = 15;

// Nearest whole pixel, an exact half going to the even neighbour.
constexpr int TwipsToPixels(int twips) {
    const int whole = twips / kTwipsPerPixel;
    const int rest = twips % kTwipsPerPixel;
    if (2 * rest > kTwipsPerPixel || (2 * rest == kTwipsPerPixel && whole % 2 != 0)) return whole + 1;
    return whole;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace ui
