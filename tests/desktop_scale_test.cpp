/*
 * Tests how the desktop's window scale is read from its two sources: an XSETTINGS property and the
 * text of GDK_SCALE. Settings_property assembles the property's bytes by hand, setting by setting,
 * so the tests can choose the byte order, cut the data short or give a name the wrong type. The
 * reader must return nullopt when it finds no whole integer under the name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/desktop_scale.h"

namespace {

// An _XSETTINGS_SETTINGS property as a settings daemon writes it, in either
// byte order.
class Settings_property {
public:
    // The first byte tells the reader the byte order of the numbers that follow; three unused
    // bytes fill its group of four.
    explicit Settings_property(bool big_endian) : big_endian(big_endian) {
        bytes = {static_cast<char>(big_endian ? 1 : 0), 0, 0, 0};
        number(7, 4);  // the serial
        number(0, 4);  // the count, set as settings are added
    }

    Settings_property& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        number(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    // The length written is that of the bare text, without its padding: "Adwaita" is given as 7
    // but takes 8 bytes.
    Settings_property& text(const std::string& name, const std::string& value) {
        head(1, name);
        number(static_cast<std::uint32_t>(value.size()), 4);
        padded(value);
        return counted();
    }
    Settings_property& colour(const std::string& name) {
        head(2, name);
        for (int channel = 0; channel < 4; ++channel) number(0xffff, 2);
        return counted();
    }
    std::string cut_to(std::size_t size) const { return bytes.substr(0, size); }
    const std::string& whole() const { return bytes; }

private:
    bool big_endian;
    std::string bytes;
    std::uint32_t count = 0;

    // Appends the value's low bytes, or overwrites those at the given offset. As four bytes,
    // 196608 (0x30000) becomes 00 00 03 00 with the least significant first and 00 03 00 00
    // otherwise.
    void number(std::uint32_t value, int size, std::size_t at = std::string::npos) {
        std::string field(static_cast<std::size_t>(size), '\0');
        for (int i = 0; i < size; ++i)
            field[static_cast<std::size_t>(big_endian ? size - 1 - i : i)] = static_cast<char>(value >> (8 * i));
        if (at == std::string::npos)
            bytes += field;
        else
            bytes.replace(at, field.size(), field);
    }
    // Fills up to a multiple of four. The outer remainder matters when the text already fits: 8
    // bytes get 0 more, not 4.
    void padded(const std::string& text) {
        bytes += text;
        bytes.append((4 - text.size() % 4) % 4, '\0');
    }
    void head(std::uint8_t type, const std::string& name) {
        bytes += static_cast<char>(type);
        bytes += '\0';
        number(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        number(3, 4);  // the serial of its last change
    }
    // The count sits at offset 8, after the byte order group and the serial. Rewriting it with
    // each setting keeps the property well formed at every stage.
    Settings_property& counted() {
        number(++count, 4, 8);
        return *this;
    }
};

constexpr const char* SCALE = "Gdk/WindowScalingFactor";

// The scale stands behind settings of different sizes, so the reader finds it only by stepping
// over a text, a colour and an integer correctly.
Settings_property desktop_settings(bool big_endian) {
    Settings_property settings(big_endian);
    settings.text("Net/ThemeName", "Adwaita")
        .colour("Gtk/ColorScheme")
        .integer("Xft/DPI", 196608)
        .integer(SCALE, 2)
        .integer("Gtk/CursorThemeSize", 48);
    return settings;
}

TEST(DesktopScale, TheSettingsDaemonsScaleIsFoundAmongItsOtherSettingsInEitherByteOrder) {
    for (const bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "most significant byte first" : "least significant byte first");
        const Settings_property settings = desktop_settings(big_endian);
        EXPECT_EQ(xsettings_integer(settings.whole(), SCALE), 2);
        EXPECT_EQ(xsettings_integer(settings.whole(), "Xft/DPI"), 196608);
        EXPECT_EQ(xsettings_integer(settings.whole(), "Gdk/UnscaledDPI"), std::nullopt);
    }
}

TEST(DesktopScale, APropertyCutShortOrOfAnotherKindGivesNoScale) {
    EXPECT_EQ(xsettings_integer("", SCALE), std::nullopt);
    // Cut inside the scale's own value, and inside a setting before it.
    Settings_property ending_in_scale(false);
    // The scale comes last here, so the property's final four bytes are its value and dropping one
    // byte cuts into it.
    ending_in_scale.text("Net/ThemeName", "Adwaita").colour("Gtk/ColorScheme").integer(SCALE, 2);
    const std::size_t size = ending_in_scale.whole().size();
    EXPECT_EQ(xsettings_integer(ending_in_scale.cut_to(size), SCALE), 2);
    EXPECT_EQ(xsettings_integer(ending_in_scale.cut_to(size - 1), SCALE), std::nullopt);
    // The first setting's name starts at byte 16 and is 13 long, so 30 bytes end within its
    // padding while the count still promises three settings.
    EXPECT_EQ(xsettings_integer(ending_in_scale.cut_to(30), SCALE), std::nullopt);
    // A name given to a text is no integer.
    Settings_property as_text(false);
    as_text.text(SCALE, "2");
    EXPECT_EQ(xsettings_integer(as_text.whole(), SCALE), std::nullopt);
}

TEST(DesktopScale, GdkScaleIsReadAsGtkReadsItWithinTheScalesAWindowCanHave) {
    struct Case {
        const char* text;
        std::optional<int> scale;
    };
    // Only an unset variable gives nullopt. Leading digits count, so "2x" is 2 and "1.5" is 1;
    // text without a number, 0 and negatives become 1, and 100 is held to 8.
    const Case cases[] = {
        {nullptr, std::nullopt}, {"2", 2}, {"3", 3}, {"1", 1}, {"0", 1},  {"", 1},  {"two", 1},
        {"2x", 2},               {"1.5", 1}, {"-2", 1}, {"8", 8}, {"100", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "not set");
        EXPECT_EQ(scale_from_gdk_scale(c.text), c.scale);
    }
}

}  // namespace
