#pragma once
// How long the window thread was held: the longest gap between the ticks of
// a 1 ms timer while the measured work runs on it.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace bench {

class StallMeter {
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
        });
    }
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // The longest gap is kept over every start until reset.
    void reset() { m_longest = 0; }
    void start()
    {
        m_tick.start(1);
        m_since.start();
    }
    // The time since the last tick counts too: a hold at the very end is a stall.
    void stop()
    {
        m_longest = std::max(m_longest, m_since.nsecsElapsed());
        m_tick.stop();
    }
    qint64 longestNs() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace bench
