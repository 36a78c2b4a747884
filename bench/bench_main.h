// A benchmark main that, after the usual table, prints the ratios the project's speed targets
// are stated in: "name / baseline = 1.7x (target <= 2x)".
#pragma once

#include <string>

namespace bench_support {

// Registers a ratio to print: the real time of numerator over that of denominator (benchmark
// names as Google Benchmark prints them), against a target factor.
void ReportRatio(std::string numerator, std::string denominator, double target);

// Registers a figure to print with a limit in milliseconds: "name = 3.1 ms (target < 16 ms)".
void ReportLimit(std::string name, double limitMs);

// Prints, after the table, a figure a benchmark measured itself (a size, a factor), against an
// upper target: "name = 1.02 x file (target <= 1.5 x file)". The last value given for a name wins.
void ReportMeasure(std::string name, double value, std::string unit, double target);

}  // namespace bench_support
