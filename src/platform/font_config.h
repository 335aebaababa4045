// The system's font configuration, read ahead on a thread of its own: the
// first text the window lays out would otherwise wait several milliseconds
// for it on the UI thread.
#pragma once

#include <thread>

class FontConfigReadAhead {
public:
    FontConfigReadAhead();
    // Waits for the reading, as Wait does.
    ~FontConfigReadAhead();
    FontConfigReadAhead(const FontConfigReadAhead&) = delete;
    FontConfigReadAhead& operator=(const FontConfigReadAhead&) = delete;

    // Returns once the configuration is read; at once when it already is.
    void Wait();

private:
    std::thread reader_;
};
