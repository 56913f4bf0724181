#pragma once
// The About box's notice line is kept scrambled among the program's constants
// and rebuilt each time the box is shown.
#include <cstdint>
#include <string>
#include <string_view>

// The step the stored text was scrambled with: every byte lowered by it, modulo 256.
inline constexpr std::uint8_t ScrambleStep = 0x5B;

// Adds ScrambleStep to every byte, wrapping past 255; the result has the same length.
std::string DecodedCP(std::string_view scrambled);

// The notice line the About box shows, rebuilt from its stored form.
std::string AboutNoticeLine();
