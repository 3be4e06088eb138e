/*
 * Holds three parallel vectors (text, timestamp, wrapped rows) under one recursive mutex.
 * AddMessage appends to all three, Expire erases the matching entry from each, and Messages copies
 * the texts out.
 */
#include "toolkit/message_overlay.h"

// A null clock falls back to steadyNanoseconds, so clock_ is never null.
CMessageOverlay::CMessageOverlay(float x_, float y_, float timeout_, Clock clock)
    : timeout(timeout_), x(x_), y(y_), clock_(clock ? clock : steadyNanoseconds)
{
}

void CMessageOverlay::AddMessage(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Reserve all first, so a failed allocation cannot leave a line
    // without its timestamp or rows.
    messages.reserve(messages.size() + 1);
    timestamps.reserve(timestamps.size() + 1);
    wrapped.reserve(wrapped.size() + 1);
    messages.push_back(text);
    timestamps.push_back(clock_());
    wrapped.emplace_back();
}

std::size_t CMessageOverlay::Expire()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::size_t dropped = 0;
    std::size_t i = 0;
    while (i < messages.size()) {
        const std::int64_t elapsedSeconds = (clock_() - timestamps[i]) / 1000000000;
        if (static_cast<double>(elapsedSeconds) > timeout) {
            messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(i));
            timestamps.erase(timestamps.begin() + static_cast<std::ptrdiff_t>(i));
            wrapped.erase(wrapped.begin() + static_cast<std::ptrdiff_t>(i));
            ++dropped;
        } else {
            ++i;
        }
    }
    return dropped;
}

std::vector<std::string> CMessageOverlay::Messages() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return messages;
}

void postMessage(const std::string& text)
{
    if (statusOverlay)
        statusOverlay->AddMessage(text);
}
