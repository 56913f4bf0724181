#pragma once
// Opening, saving or reporting a big catalog runs off the window thread.
#include "app/OffThread.h"
#include "app/ProgressOffThread.h"
#include "catalog/WorkControl.h"

#include <cstdint>

// Items from which an open or a save runs off the window thread.
inline constexpr std::int32_t OffThreadItems = 100000;
