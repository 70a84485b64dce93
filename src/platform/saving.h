// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two halves of the seam share about saving, for the files of this folder only.

#include <atomic>
#include <cstddef>
#include <string>

namespace platform::detail {

/// The hand-over between the thread that writes a file in place and the handler that, as the
/// process ends, writes the earlier content back (a signal handler on POSIX, the console's
/// handler thread on Windows): lock-free flags, all a handler may touch.
struct Turns {
    std::atomic<int> writing{0};  ///< the saving thread changes the file or what the handler reads
    std::atomic<int> stop{0};     ///< the process is ending: the saving thread changes nothing more
};
static_assert(std::atomic<int>::is_always_lock_free);

/// One change of the saving thread: a handler waits until it is done, and once a handler has
/// begun none starts; `forever` then waits until the handler has ended the process.
class Turn {
public:
    Turn(Turns* t, void (*forever)()) : t_(t) {
        if (t_ == nullptr) return;
        t_->writing.store(1);
        if (t_->stop.load()) {
            t_->writing.store(0);
            forever();
        }
    }
    ~Turn() {
        if (t_ != nullptr) t_->writing.store(0);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    Turns* t_;
};

/// Claims the first of `slots` whose state is `free` (it becomes `filling`), its turns reset;
/// -1 when all are taken.
template <class Slot, std::size_t N>
int claimSlot(Slot (&slots)[N], int free, int filling) {
    for (std::size_t i = 0; i < N; ++i) {
        int expected = free;
        if (!slots[i].state.compare_exchange_strong(expected, filling)) continue;
        slots[i].turns.writing.store(0);
        slots[i].turns.stop.store(0);
        return static_cast<int>(i);
    }
    return -1;
}

/// The handler's side: no change starts from now on, and one under way on another thread is
/// waited for (`rest` pauses a moment). On the saving thread itself, whose change the handler
/// interrupts, nothing is waited for.
inline void takeOver(Turns& t, bool savingThread, void (*rest)()) {
    t.stop.store(1);
    if (!savingThread)
        while (t.writing.load()) rest();
}

/// The file error for a file whose backup copy stands beside it: a save in place of it did
/// not end.
[[noreturn]] void throwPending(const std::string& path, const std::string& backup);

/// The file error for a backup copy named as a file to read (`reading`) or to save.
[[noreturn]] void throwBackupGiven(const std::string& path, bool reading);

}  // namespace platform::detail
