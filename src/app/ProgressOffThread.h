#pragma once
// Slow work that the user waits for (opening or saving a big catalog) runs
// on a worker while the window thread goes on with its events. User input
// waits; after half a second a progress dialog shows, whose Cancel gives up.
#include "app/CancelToken.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// Runs work on a worker and returns once it has ended: false when the user
// cancelled. The work counts its progress in its token, up to total (0: not
// known), and looks at the token now and then to stop early. What the work
// throws is thrown again here.
bool RunOffThread(QWidget* owner, const QString& label, std::int64_t total, std::function<void(const CancelToken& token)> work);
// The same with a label that tells how far the work got, from what it counted
// ("Searched 412,000 files…"), where no total is known ahead.
bool RunOffThread(QWidget* owner, std::function<QString(std::int64_t done)> label, std::int64_t total,
                  std::function<void(const CancelToken& token)> work);

// For tests: run on the worker before the work.
inline std::function<void()> OffThreadFault;
