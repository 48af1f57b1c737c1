/*
 * Runs parse_shuffle_answer over a table of typed answers and expects either a count from 1 to
 * 1000 or nullopt for a refusal. The answer is UTF-8 text: white space is trimmed at both ends,
 * and what remains must be decimal digits, of whatever script. A second test passes views that end
 * before their text does, or that hold nothing, to check that the parser keeps to the view's
 * length.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "game/shuffle_answer.h"

using namespace std::literals;

namespace {

struct Answer_case {
    std::string what;
    std::string answer;
    std::optional<int> expected;
};

// Every character that is trimmed, in one string.
std::string all_trimmed_white_space() {
    // From U+0085 on these take two or three bytes in UTF-8, U+3000 being E3 80 80, so trimming
    // has to compare whole characters, not single bytes.
    return "\t\n\v\f\r\u001C\u001D\u001E\u001F \u0085\u00A0\u1680"
           "\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
           "\u2028\u2029\u202F\u205F\u3000";
}

TEST(ShuffleAnswer, TakesWholeNumbersFrom1To1000AndRefusesTheRest) {
    const Answer_case cases[] = {
        // The range and its edges.
        {"the initial text confirmed unchanged", "100", 100},
        {"the smallest count", "1", 1},
        {"the largest count", "1000", 1000},
        {"zero", "0", std::nullopt},
        {"one past the largest", "1001", std::nullopt},

        // Nothing typed.
        {"an emptied entry", "", std::nullopt},
        {"only spaces", "   ", std::nullopt},
        {"only ideographic spaces", "\u3000\u3000", std::nullopt},

        // White space at the ends is trimmed, inside it is not.
        {"ASCII spaces around", " 50 ", 50},
        {"ideographic spaces around", "\u300050\u3000", 50},
        {"full-width digits between full-width spaces", "\u3000５０\u3000", 50},
        {"tab and line feeds around", "\t\n50\r\n", 50},
        {"no-break spaces around", "\u00A050\u00A0", 50},
        {"every trimmed character at both ends",
         all_trimmed_white_space() + "50" + all_trimmed_white_space(), 50},
        {"a space inside", "1 000", std::nullopt},
        {"an ideographic space inside", "1\u3000000", std::nullopt},
        {"a zero-width space at the end", "50\u200B", std::nullopt},
        {"a byte order mark at the start", "\uFEFF50", std::nullopt},
        {"a Mongolian vowel separator at the end", "50\u180E", std::nullopt},

        // Leading zeros and long answers.
        {"a leading zero", "0100", 100},
        {"only zeros", "0000", std::nullopt},
        {"a thousand zeros then 7", std::string(1000, '0') + "7", 7},
        {"fifty nines", std::string(50, '9'), std::nullopt},
        {"a thousand zeros then 1001", std::string(1000, '0') + "1001", std::nullopt},
        {"2^32 + 50, which a wrapping 32-bit count reads as 50", "4294967346", std::nullopt},
        {"2^64 + 50, which a wrapping 64-bit count reads as 50", "18446744073709551666",
         std::nullopt},

        // Not a plain string of digits.
        {"a plus sign", "+5", std::nullopt},
        {"a minus sign", "-5", std::nullopt},
        {"a decimal point", "5.0", std::nullopt},
        {"an exponent", "1e3", std::nullopt},
        {"a thousands comma", "1,000", std::nullopt},
        {"a full-width minus sign", "－５", std::nullopt},
        {"a superscript digit", "²", std::nullopt},
        {"a digit then a superscript", "1²", std::nullopt},
        {"a circled number", "①", std::nullopt},
        {"a Roman numeral", "Ⅴ", std::nullopt},
        {"a number in kanji", "五十", std::nullopt},

        // Decimal digits of any writing system, in any mix.
        {"full-width digits", "５０", 50},
        {"full-width digits for the largest count", "１０００", 1000},
        {"Arabic-Indic digits", "٥٠", 50},
        {"Devanagari digits", "५०", 50},
        {"ASCII then Arabic-Indic", "1٥", 15},
        {"three scripts", "１٠०", 100},
        {"mathematical bold digits outside the basic plane", "𝟓𝟎", 50},

        // Bytes that are not UTF-8 text.
        {"a stray byte", "\xFF", std::nullopt},
        {"a digit then a stray byte", "5\xFF", std::nullopt},
        {"a truncated character", "5\xE3\x80", std::nullopt},
        {"an overlong encoding of 5", "\xC0\xB5", std::nullopt},
        {"an encoded surrogate", "5\xED\xA0\x80", std::nullopt},
        {"an embedded NUL", std::string("5\0" "0", 3), std::nullopt},
        {"a NUL at the end", std::string("50\0", 3), std::nullopt},
        {"a NUL at the start", std::string("\0" "50", 3), std::nullopt},
    };

    for (const Answer_case& c : cases) {
        // Names the failing case, since EXPECT_EQ carries on with the others.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_shuffle_answer(c.answer), c.expected);
    }
}

TEST(ShuffleAnswer, ReadsOnlyTheAnswerNotTheTextAfterIt) {
    // The answer is a view into a longer text: the bytes beyond its end and
    // the missing terminator must not count.
    const std::string_view text = "1234"sv;
    // Reading beyond the view would find 123 or 1234 instead of 12.
    EXPECT_EQ(parse_shuffle_answer(text.substr(0, 2)), 12);
    EXPECT_EQ(parse_shuffle_answer("12\xFF"sv.substr(0, 2)), 12);
    EXPECT_EQ(parse_shuffle_answer(text.substr(0, 0)), std::nullopt);
    // A default view has a null data pointer, unlike the empty view above, which still points into
    // text.
    EXPECT_EQ(parse_shuffle_answer(std::string_view{}), std::nullopt);
}

}  // namespace
