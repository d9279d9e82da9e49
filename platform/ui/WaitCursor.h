#pragma once

// Shows the wait cursor over every window of the program while it lives, so
// a screen that cannot answer for a moment says why. Nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The same for a caller told separately when a wait starts and when it ends
// (a database connection, say).
void showWaitCursor(bool waiting);
