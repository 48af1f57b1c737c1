#pragma once
// How every reader and writer of outside data answers: its value, or the
// reason it has none. Callers handle a failure the same way everywhere.

#include <string>
#include <variant>

struct Refusal {
    std::string reason;
    bool operator==(const Refusal&) const = default;
};

template <class T>
using Or_refusal = std::variant<T, Refusal>;

// The refusal, or null when the answer holds its value.
template <class T>
const Refusal* refusal_of(const Or_refusal<T>& answer) {
    return std::get_if<Refusal>(&answer);
}
