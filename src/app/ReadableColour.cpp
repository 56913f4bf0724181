/*
 * Finds a legible variant of a colour by converting it to HSL, moving only the lightness, and
 * converting each candidate back to 8-bit channels before measuring it. Because the rounded colour
 * is what gets measured, a candidate that passes is exactly the colour returned.
 */
#include "app/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Hsl {
    double h; // 0..360
    double s; // 0..1
    double l; // 0..1
};

Hsl toHsl(Rgb c)
{
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    const double d = hi - lo;
    if (d == 0)
        return {0, 0, l};
    // d is above 0 here, so l lies strictly between 0 and 1 and the divisor cannot be zero.
    const double s = d / (1 - std::abs(2 * l - 1));
    double h;
    // Negative when blue exceeds green: {255, 0, 128} gives about -0.5, so -30 degrees, which the
    // wrap below turns into 330.
    if (hi == r)
        h = std::fmod((g - b) / d, 6.0);
    else if (hi == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    if (h < 0)
        h += 360;
    return {h, s, l};
}

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

Rgb toRgb(Hsl c)
{
    const double chroma = (1 - std::abs(2 * c.l - 1)) * c.s;
    const double hp = c.h / 60;
    const double x = chroma * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1)
        r = chroma, g = x;
    else if (hp < 2)
        r = x, g = chroma;
    else if (hp < 3)
        g = chroma, b = x;
    else if (hp < 4)
        g = x, b = chroma;
    else if (hp < 5)
        r = x, b = chroma;
    else
        r = chroma, b = x;
    const double m = c.l - chroma / 2;
    return {channel(r + m), channel(g + m), channel(b + m)};
}

} // namespace

double RelativeLuminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Hue(Rgb c) { return toHsl(c).h; }
double Saturation(Rgb c) { return toHsl(c).s; }

Rgb ReadableColour(Rgb wanted, Rgb background, double minRatio)
{
    if (ContrastRatio(wanted, background) >= minRatio)
        return wanted;
    const Hsl start = toHsl(wanted);
    const double bg = RelativeLuminance(background);
    // Towards white or towards black, whichever end stands out more.
    const bool lighter = ContrastRatio({255, 255, 255}, background) >= ContrastRatio({0, 0, 0}, background);
    // Luminance grows with lightness at a fixed hue and saturation, so on the
    // chosen side of the background the ratio does too: bisect the lightness.
    const auto enough = [&](Rgb c) {
        // The ratio is the same whichever colour is lighter, so the side is tested as well;
        // otherwise a colour across the background could pass and mislead the search.
        const double l = RelativeLuminance(c);
        return (lighter ? l >= bg : l <= bg) && ContrastRatio(c, background) >= minRatio;
    };
    double near = start.l;
    double far = lighter ? 1.0 : 0.0;
    Rgb best = toRgb({start.h, start.s, far});
    if (!enough(best))
        return best;
    // far stays at a lightness that passes and near at one that does not. Forty halvings shrink
    // the gap far below one step of an 8-bit channel.
    for (int i = 0; i < 40; ++i) {
        const double mid = (near + far) / 2;
        const Rgb c = toRgb({start.h, start.s, mid});
        if (enough(c)) {
            best = c;
            far = mid;
        } else {
            near = mid;
        }
    }
    return best;
}
