#pragma once
// Slow work on a catalog (opening or saving a big one) runs on a thread of
// the pool while the window thread goes on with its events. User input waits;
// after half a second a progress dialog shows, whose Cancel gives up.
#include "catalog/WorkControl.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Items from which an open or a save runs off the window thread.
inline constexpr std::int32_t OffThreadItems = 100000;

// Runs work on a worker and returns once it has ended: false when the user
// cancelled. The work counts its progress in control, up to total (0: not
// known), and looks at its cancel now and then to stop early. What the work
// throws is thrown again here.
bool RunOffThread(QWidget* owner, const QString& label, std::int64_t total, std::function<void(const WorkControl& control)> work);

// Lets go of what value holds on a worker: giving back a few hundred
// megabytes would hold the window thread for tens of milliseconds.
void ReleaseOffThread(std::shared_ptr<void> value);

// For tests: run on the worker before the work.
inline std::function<void()> OffThreadFault;
