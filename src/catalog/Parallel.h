#pragma once
// Work split into numbered pieces and spread over a few threads, the
// caller's own among them, for the big jobs of a million-item catalog.
#include <cstddef>
#include <functional>

// Threads a big job may use on this machine; at least 1.
unsigned WorkerThreads() noexcept;

// Runs work(piece, worker) for every piece from 0 to pieces - 1, taken in
// order by whichever thread is free, on up to threads threads; worker
// numbers them from 0 (the caller) and tells whose scratch space to use.
// Once a call returns false no further piece is started. Threads that cannot
// be started leave the work to those that could. The first exception thrown
// by work is thrown again here, once every thread has stopped.
void ForEachPiece(std::size_t pieces, unsigned threads, const std::function<bool(std::size_t piece, unsigned worker)>& work);
