#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.

#include <cstdint>

class CProgressBar {
public:
    // total: units of work (frames); enabled false draws nothing.
    CProgressBar(std::int64_t total, double unitsPerSecond, bool enabled);
    ~CProgressBar();
    void update(std::int64_t done);
    void finish();  // clears the line

private:
    std::int64_t total_;
    double unitsPerSecond_;
    bool enabled_;
    int lastPercent_ = -1;
};
