#pragma once

// Medians of repeated runs and the table of how a cost grows with its size, beside a bare
// baseline measured in the same run: one row per size (sizes 10 times apart), the ratio to the
// baseline against its goal and the growth from the previous size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zdbench {

/// The median of `values` (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

/// Prints the machine's load averages (the first line of /proc/loadavg), so that each figure
/// stands beside the load it was measured under.
inline void PrintLoad()
{
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, file))
            std::printf("load average: %s", line);
        std::fclose(file);
    }
}

/// Milliseconds since `start`.
inline double ElapsedMs(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The wall time of one call of `work`, in milliseconds.
inline double TimeMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return ElapsedMs(start);
}

/// The median wall time of `runs` calls of `work`, in milliseconds.
inline double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(TimeMs(work));
    return Median(std::move(times));
}

struct GrowthRow {
    int size = 0;
    double measured = 0.0; ///< milliseconds
    double bare = 0.0; ///< milliseconds; 0 when the row has no baseline
};

/// One row per size, each measured by `measure` (which fills the times; the size is set here).
inline std::vector<GrowthRow> MeasureSizes(const std::vector<int>& sizes,
                                           const std::function<void(GrowthRow&)>& measure)
{
    std::vector<GrowthRow> rows;
    for (int size : sizes) {
        GrowthRow row;
        row.size = size;
        measure(row);
        rows.push_back(row);
    }
    return rows;
}

/// Fills the row's two times with the medians of `rounds` runs of `measured` and of `bare`,
/// taken in turn (the order swapped every round) so that a busy machine weighs on both alike.
/// `before`, when given, runs untimed ahead of each timed run, with true ahead of `measured`.
inline void MeasureInterleaved(GrowthRow& row, int rounds, const std::function<void()>& measured,
                               const std::function<void()>& bare, const std::function<void(bool)>& before = {})
{
    std::vector<double> measuredRuns, bareRuns;
    const auto run = [&before](bool isMeasured, const std::function<void()>& work) {
        if (before)
            before(isMeasured);
        return TimeMs(work);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            measuredRuns.push_back(run(true, measured));
            bareRuns.push_back(run(false, bare));
        } else {
            bareRuns.push_back(run(false, bare));
            measuredRuns.push_back(run(true, measured));
        }
    }
    row.measured = Median(std::move(measuredRuns));
    row.bare = Median(std::move(bareRuns));
}

namespace detail {

inline double Ratio(const GrowthRow& row) { return row.bare > 0.0 ? row.measured / row.bare : 0.0; }

/// Prints the rows under their header and answers whether every row meets the goal. `verdict`
/// gives a row's: 1 met, 0 not met, -1 none (which passes). The growth column is measured /
/// measured of the previous row.
inline bool PrintRows(const std::vector<GrowthRow>& rows, const std::function<int(std::size_t)>& verdict)
{
    std::printf("  %8s %14s %14s %8s %8s %8s\n", "size", "measured ms", "baseline ms", "ratio", "growth", "goal");
    bool met = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GrowthRow& row = rows[i];
        const int rowVerdict = verdict(i);
        met = met && rowVerdict != 0;
        char growth[32] = "-";
        if (i > 0 && rows[i - 1].measured > 0.0)
            std::snprintf(growth, sizeof growth, "%.1fx", row.measured / rows[i - 1].measured);
        std::printf("  %8d %14.4f %14.4f %8.2f %8s %8s\n", row.size, row.measured, row.bare, Ratio(row), growth,
                    rowVerdict < 0 ? "-" : (rowVerdict > 0 ? "met" : "NOT met"));
    }
    std::fflush(stdout);
    return met;
}

} // namespace detail

/// Prints the table and answers whether every row meets the goal (measured <= goal x bare; a row
/// without a baseline, or a goal of 0, passes).
inline bool PrintGrowth(const std::string& title, const std::vector<GrowthRow>& rows, double goalRatio)
{
    if (goalRatio > 0.0)
        std::printf("%s (goal: at most %.2f times the baseline)\n", title.c_str(), goalRatio);
    else
        std::printf("%s\n", title.c_str());
    return detail::PrintRows(rows, [&](std::size_t i) {
        if (rows[i].bare <= 0.0 || goalRatio <= 0.0)
            return -1;
        return detail::Ratio(rows[i]) <= goalRatio ? 1 : 0;
    });
}

/// Prints the table and answers whether the cost grows no faster than its baseline: from each
/// size to the next, the ratio to the baseline grows at most `maxRatioGrowth` times. Suits a cost
/// whose baseline, the bare work on the same data, itself grows faster than the size once the
/// data outgrows the processor's caches. The first row, and a row without a baseline, pass.
inline bool PrintRatioGrowth(const std::string& title, const std::vector<GrowthRow>& rows, double maxRatioGrowth)
{
    std::printf("%s (goal: the ratio to the baseline grows at most %.2fx a step)\n", title.c_str(), maxRatioGrowth);
    return detail::PrintRows(rows, [&](std::size_t i) {
        if (i == 0 || rows[i].bare <= 0.0 || rows[i - 1].bare <= 0.0)
            return -1;
        return detail::Ratio(rows[i]) <= maxRatioGrowth * detail::Ratio(rows[i - 1]) ? 1 : 0;
    });
}

/// Prints the table and answers whether the cost grows about as its size does: from each size
/// to the next, the measured time grows at most `maxGrowth` times the sizes' ratio (1.5 lets a
/// linear cost pass whatever the caches add, and fails a cost that grows with the square of its
/// size). The baseline column is shown for reference. The first row passes.
inline bool PrintSizeGrowth(const std::string& title, const std::vector<GrowthRow>& rows, double maxGrowth)
{
    std::printf("%s (goal: at most %.2fx the size's growth a step)\n", title.c_str(), maxGrowth);
    return detail::PrintRows(rows, [&](std::size_t i) {
        if (i == 0 || rows[i - 1].measured <= 0.0 || rows[i - 1].size <= 0)
            return -1;
        const double sizeGrowth = double(rows[i].size) / rows[i - 1].size;
        return rows[i].measured / rows[i - 1].measured <= maxGrowth * sizeGrowth ? 1 : 0;
    });
}

} // namespace zdbench
