#pragma once
// Work off the window thread whose result comes back to a context object on
// the context's own thread, by a queued call. A result is dropped when its
// context is gone first, when its job was cancelled, or (LatestOffThread)
// when a newer request of the same kind replaced it. What a job throws goes
// to the failure handler on the context's thread, or, without one, is thrown
// there, where the application's error box takes it.
#include "app/CancelToken.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Computing work runs on the shared pool; work that mostly waits on what is
// outside the program (a bus, a slow disk) on threads of its own, so that it
// never queues behind computing work and a hung one holds up no other.
enum class OffThreadPool { Compute, Waiting };

using OffThreadFailure = std::function<void(std::exception_ptr)>;

namespace OffThreadDetail {
struct Mailbox;
// The way back to a receiver made as a child of context; it closes when the
// receiver goes, with context or by Close.
std::shared_ptr<Mailbox> Open(QObject* context);
// On the receiver's thread: the receiver goes now, with the calls queued for
// it; later, after the call running now, when it is that call that closes.
void Close(const std::shared_ptr<Mailbox>& box, bool later = false);
// Runs job on a worker of pool; job posts what it has to say through Post.
void Start(OffThreadPool pool, const std::shared_ptr<Mailbox>& box, std::function<void()> job);
// From any thread: call runs on the receiver's thread, unless it has gone.
void Post(const std::shared_ptr<Mailbox>& box, std::function<void()> call);
// Blocks until every job started through box has ended, then runs the calls
// they posted.
void Wait(const std::shared_ptr<Mailbox>& box);

// Runs job with token on the worker and posts the outcome: done(result) or
// the failure, unless accept (on the receiver's thread) says no.
template <class Job, class Done, class Accept, class Finish>
void Run(OffThreadPool pool, const std::shared_ptr<Mailbox>& box, CancelToken token, Job job, Done done,
         OffThreadFailure failed, Accept accept, Finish finish)
{
    using Result = std::invoke_result_t<Job&, const CancelToken&>;
    constexpr bool none = std::is_void_v<Result>;
    using Held = std::conditional_t<none, bool, Result>;
    Start(pool, box, [box, token, job = std::move(job), done = std::move(done), failed = std::move(failed),
                      accept = std::move(accept), finish = std::move(finish)]() mutable {
        std::exception_ptr failure;
        std::shared_ptr<Held> result;
        try {
            if constexpr (none) {
                job(token);
                result = std::make_shared<Held>(true);
            } else {
                result = std::make_shared<Held>(job(token));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        Post(box, [token, failure, result = std::move(result), done = std::move(done), failed = std::move(failed),
                   accept = std::move(accept), finish = std::move(finish)]() mutable {
            finish();
            if (token.cancelled() || !accept())
                return;
            if (failure && failed)
                failed(failure);
            else if (failure)
                std::rethrow_exception(failure);
            else if constexpr (none)
                done();
            else
                done(std::move(*result));
        });
    });
}
} // namespace OffThreadDetail

// Runs job(const CancelToken&) on a worker and calls done(result) on the
// thread of context (called there), unless context has gone by then.
// Every call is answered on its own; for requests that replace each other,
// see LatestOffThread.
template <class Job, class Done>
void DeliverOffThread(QObject* context, Job job, Done done, OffThreadFailure failed = {},
                      OffThreadPool pool = OffThreadPool::Compute)
{
    auto box = OffThreadDetail::Open(context);
    OffThreadDetail::Run(
        pool, box, CancelToken(), std::move(job), std::move(done), std::move(failed), [] { return true; },
        [box] { OffThreadDetail::Close(box, true); });
}

// One kind of request of a context object, of which only the newest counts:
// a new request cancels the one in flight, and its result is dropped. Lives
// on the context's thread, as a member of the context or beside it.
class LatestOffThread {
public:
    explicit LatestOffThread(QObject* context, OffThreadPool pool = OffThreadPool::Compute);
    ~LatestOffThread(); // the request in flight is cancelled; nothing more is delivered
    LatestOffThread(const LatestOffThread&) = delete;
    LatestOffThread& operator=(const LatestOffThread&) = delete;

    // Runs job(const CancelToken&) on a worker and done(result) on the
    // context's thread, unless a newer Start or a Drop came meanwhile.
    template <class Job, class Done>
    void Start(Job job, Done done, OffThreadFailure failed = {})
    {
        Drop();
        m_token = CancelToken();
        m_pending = true;
        const std::uint64_t generation = ++m_generation;
        OffThreadDetail::Run(
            m_pool, m_box, m_token, std::move(job), std::move(done), std::move(failed),
            [this, generation] { return generation == m_generation; },
            [this, generation] {
                if (generation == m_generation)
                    m_pending = false;
            });
    }
    // The request in flight is cancelled, and its result will not come.
    void Drop();
    // True from a Start until its result is delivered or dropped.
    bool Pending() const { return m_pending; }
    // Blocks until the jobs started here have ended, then delivers the
    // newest one's result (tests, benchmarks).
    void Wait();

private:
    OffThreadPool m_pool;
    std::shared_ptr<OffThreadDetail::Mailbox> m_box;
    CancelToken m_token;
    std::uint64_t m_generation = 0;
    bool m_pending = false;
};

// Lets go of what value holds on a worker: giving back a few hundred
// megabytes would hold the window thread for tens of milliseconds.
void ReleaseOffThread(std::shared_ptr<void> value);
