#pragma once
// Colour arithmetic for text that must stay readable on any background, with
// contrast measured as WCAG does (relative luminance, ratio from 1 to 21).
#include <cstdint>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(Rgb c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(Rgb a, Rgb b);

// The hue (0 to 360) and saturation (0 to 1) of the HSL model.
double Hue(Rgb c);
double Saturation(Rgb c);

// wanted itself when it already reaches minRatio against background;
// otherwise the colour of the same hue and saturation, made lighter (on a
// dark background) or darker (on a light one) by as little as reaches
// minRatio, or as far as it goes when nothing does.
Rgb ReadableColour(Rgb wanted, Rgb background, double minRatio);
