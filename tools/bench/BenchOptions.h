#pragma once

// How much the bench does: the full run for the README's figures, or the
// quick one that only shows every figure can be taken.

namespace bench {

struct BenchOptions {
    bool quick = false;
    int startupRepeats = 5;     // starts per program and cell; the median counts
    bool startupWarmup = true;  // one untimed start per program and cell first
    bool fullGrid = true;       // 1/50/500 x 1/50/500, else the three cells the 50/50 ratio and growth need
    int latencyAttempts = 50;
    int watchPolls = 300;      // the product's own count: a 60 s watch
    bool startupOnly = false;  // only the start-up figures, for comparing two builds
};

inline BenchOptions QuickOptions()
{
    BenchOptions o;
    o.quick = true;
    o.startupRepeats = 1;
    o.startupWarmup = false;
    o.fullGrid = false;
    o.latencyAttempts = 3;
    o.watchPolls = 10;
    return o;
}

}  // namespace bench
