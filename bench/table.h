#pragma once
// How every figure is taken and shown: one clock, the median of repeated
// runs, the slide's ideal, and the one printed table with each figure beside
// its floor or ideal.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// Seconds on the monotonic clock.
double now();
// The middle value; repeated runs are summed up by it. Empty gives 0.
double median(std::vector<double> values);

// The frames of a slide from one cell to the next, by the game's own step;
// each stays up 1/60 s.
std::size_t frames_of_one_cell();

// One row of the table: the figure, then its floor or ideal from the same run.
struct Row {
    std::string figure;
    std::string measured;
    std::string floor = "—";
    std::string ratio = "—";
    std::string goal = "report";
    std::string note;
};

// Rows travel between the modes as tab-separated lines, on standard output
// unless told otherwise.
void print_row(const Row& row);
void print_row(const Row& row, std::ostream& out);
// Reads such lines back and prints them as one aligned Markdown table.
int print_table(const std::string& rows_file);

std::string format_ms(double seconds);
std::string format_us(double seconds);
std::string format_ratio(double ratio);
std::string format_ratio4(double ratio);  // to four places, for figures near 1
std::string format_percent(double share);
std::string format_mib(long bytes);
std::string format_count(double value, const char* unit);
