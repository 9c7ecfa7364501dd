// Taking the data lock on the GUI thread. While a browser request holds the lock, the GUI keeps
// handling its events, so a message that the request shows can still be answered.
#pragma once

#include <mutex>

// Returns the lock held. Until it is free, pending events of the GUI thread are handled (posted
// messages, calls handed over from other threads, painting and input); the caller keeps its own
// controls disabled meanwhile, so no second action of the same window starts.
std::unique_lock<std::mutex> LockDataHandlingEvents(std::mutex& csData);
