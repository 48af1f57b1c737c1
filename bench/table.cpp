/*
 * Reads the clock, sums up repeated runs and carries the figures to a printed table. print_row()
 * writes the six cells of a Row as one line; print_table() later splits such lines, finds each
 * column's width and prints them under its headings. The order of the fields in print_row() must
 * match those headings, and no cell may hold a tab or a line break, or the columns shift.
 */
#include "bench/table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "board/constants.h"
#include "sprites/slide.h"

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Taken by value since nth_element reorders the list. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 give 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::size_t frames_of_one_cell() {
    std::size_t frames = 0;
    // Ends when slide_step() has no next position; the count is of the steps taken, the starting
    // position not among them.
    for (Pixel_pos pos{0, 0}; const auto next = slide_step(pos, {PIECE_SIZE, 0}, DEFAULT_SLIDE_SPEED);
         ++frames)
        pos = *next;
    return frames;
}

void print_row(const Row& row) { print_row(row, std::cout); }

void print_row(const Row& row, std::ostream& out) {
    out << row.figure << '\t' << row.measured << '\t' << row.floor << '\t' << row.ratio << '\t' << row.goal
        << '\t' << row.note << '\n';
}

namespace {

// Columns are padded by characters, not bytes: "≤", "×" and "µ" are one wide.
std::size_t width_of(const std::string& text) {
    std::size_t width = 0;
    // In UTF-8 the bytes after a character's first have the top bits 10: "≤" is three bytes and
    // counts once.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++width;
    return width;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    // A line ending in a tab loses its last, empty cell here, as a row without a note does; the
    // padding to six lets print_table() index each column.
    std::string cell;
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    while (cells.size() < 6) cells.emplace_back();
    return cells;
}

std::string format_with(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int print_table(const std::string& rows_file) {
    std::ifstream in(rows_file);
    if (!in) {
        std::cerr << rows_file << ": cannot read the measured rows\n";
        return 1;
    }
    std::vector<std::vector<std::string>> rows{
        {"Figure", "Measured", "Floor or ideal, same run", "Ratio", "Goal", "Met / note"}};
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(split_tabs(line));
    std::vector<std::size_t> widths(6, 3);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 6; ++c) widths[c] = std::max(widths[c], width_of(row[c]));
    auto print = [&](const std::vector<std::string>& row) {
        std::cout << '|';
        for (std::size_t c = 0; c < 6; ++c)
            std::cout << ' ' << row[c] << std::string(widths[c] - width_of(row[c]), ' ') << " |";
        std::cout << '\n';
    };
    print(rows.front());
    std::cout << '|';
    // The two extra dashes stand for the spaces round each cell.
    for (std::size_t c = 0; c < 6; ++c) std::cout << std::string(widths[c] + 2, '-') << '|';
    std::cout << '\n';
    for (std::size_t r = 1; r < rows.size(); ++r) print(rows[r]);
    return 0;
}

std::string format_ms(double seconds) {
    const double ms = seconds * 1e3;
    // Fewer decimals as the value grows: 4.2 prints as 4.200 ms, 16.67 as 16.67 ms and 250 as
    // 250.0 ms.
    return format_with(ms < 10 ? "%.3f ms" : ms < 100 ? "%.2f ms" : "%.1f ms", ms);
}

std::string format_us(double seconds) {
    const double us = seconds * 1e6;
    return format_with(us < 10 ? "%.2f µs" : us < 1000 ? "%.1f µs" : "%.0f µs", us);
}

std::string format_ratio(double ratio) { return format_with(ratio < 10 ? "%.2f ×" : "%.0f ×", ratio); }

std::string format_ratio4(double ratio) { return format_with("%.4f ×", ratio); }

std::string format_percent(double share) { return format_with("%.1f %%", share * 100); }

std::string format_mib(long bytes) {
    return format_with("%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string format_count(double value, const char* unit) { return format_with("%.0f ", value) + unit; }
