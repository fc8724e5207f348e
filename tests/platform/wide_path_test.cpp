// The text work behind Windows paths: UTF-8 to UTF-16 and back, the long path form, and the
// alignment rules of unbuffered reads. Plain functions, so they are tested on every platform;
// Wine enforces neither MAX_PATH nor the alignment, so Windows itself would be the first to fail.
#include "wide_path.h"

#include <gtest/gtest.h>

#include <string>

#include "sector_alignment.h"

using platform::AnchorOf;
using platform::FormLongPath;
using platform::IsSectorAligned;
using platform::IsUncShareRoot;
using platform::kWidePathCapacity;
using platform::PathAnchor;
using platform::SectorSizeFits;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

namespace {

std::u16string ToUtf16(const std::string& text, bool* ok = nullptr) {
    char16_t out[kWidePathCapacity];
    std::size_t length = 99;
    const bool converted = Utf8ToUtf16(text.c_str(), out, kWidePathCapacity, &length);
    if (ok != nullptr) *ok = converted;
    return std::u16string(out, length);
}

std::string ToUtf8(const std::u16string& text) {
    char out[3 * kWidePathCapacity];
    EXPECT_TRUE(Utf16ToUtf8(text.c_str(), out, sizeof out));
    return out;
}

std::u16string LongForm(const std::u16string& full, std::size_t capacity = kWidePathCapacity) {
    char16_t out[kWidePathCapacity];
    if (!FormLongPath(full.c_str(), out, capacity)) return u"(does not fit)";
    return out;
}

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(WidePath, ConvertsEveryKindOfCharacterBothWays) {
    const TextCase cases[] = {
        {"ascii", "data\\a.txt", u"data\\a.txt"},
        {"latin",
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB8"
         "d\xC3\xA9",
         u"\u00DCn\u00EFc\u00F8d\u00E9"},
        {"cjk", "\xE6\xBC\xA2\xE5\xAD\x97", u"\u6F22\u5B57"},
        {"cyrillic", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", u"\u0444\u0430\u0439\u043B"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        // NTFS names may hold a surrogate without its pair: it must come back as it was.
        {"lone high surrogate", "a\xED\xA0\x80z", std::u16string(u"a\xD800z")},
        {"lone low surrogate", "\xED\xBF\xBF", std::u16string(u"\xDFFF")},
        {"empty", "", u""},
    };
    for (const TextCase& c : cases) {
        bool ok = false;
        EXPECT_EQ(ToUtf16(c.utf8, &ok), c.utf16) << c.name;
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

TEST(WidePath, RefusesBytesThatAreNotUtf8) {
    const std::pair<const char*, std::string> cases[] = {
        {"cut after the lead byte", "ab\xC3"},
        {"a continuation byte alone", "\x80"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead byte of five", "\xF8\x88\x80\x80\x80"},
        // A pair spelt as two three-byte forms: one character must have one spelling.
        {"surrogate pair in three-byte forms", "\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const auto& [name, bytes] : cases) {
        bool ok = true;
        EXPECT_EQ(ToUtf16(bytes, &ok), u"") << name;
        EXPECT_FALSE(ok) << name;
    }
}

TEST(WidePath, ConversionsStopAtTheirCapacity) {
    char16_t wide[4];
    std::size_t length = 0;
    EXPECT_TRUE(Utf8ToUtf16("abc", wide, 4, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(Utf8ToUtf16("abcd", wide, 4, &length));
    EXPECT_EQ(wide[0], u'\0');
    // A pair of units takes two places: it does not fit where one is left.
    EXPECT_FALSE(Utf8ToUtf16("ab\xF0\x9F\x98\x80", wide, 4, &length));

    char narrow[4];
    EXPECT_TRUE(Utf16ToUtf8(u"\u00DC!", narrow, 4));
    EXPECT_STREQ(narrow, "\xC3\x9C!");
    EXPECT_FALSE(Utf16ToUtf8(u"\u6F22!", narrow, 4));
    EXPECT_STREQ(narrow, "");
}

TEST(WidePath, TellsWhatAPathIsAnchoredTo) {
    const std::pair<std::u16string, PathAnchor> cases[] = {
        {u"data\\a.txt", PathAnchor::Relative},
        {u"a", PathAnchor::Relative},
        {u"C:data", PathAnchor::DriveRelative},
        {u"C:", PathAnchor::DriveRelative},
        {u"\\data", PathAnchor::RootRelative},
        {u"C:\\", PathAnchor::Drive},
        {u"d:/data", PathAnchor::Drive},
        {u"\\\\server\\share", PathAnchor::Unc},
        {u"//server/share/x", PathAnchor::Unc},
        {u"\\\\?\\C:\\x", PathAnchor::Verbatim},
        {u"\\\\.\\PhysicalDrive0", PathAnchor::Verbatim},
    };
    for (const auto& [path, anchor] : cases) {
        EXPECT_EQ(AnchorOf(path.c_str()), anchor) << ToUtf8(path);
    }
}

TEST(WidePath, FindsTheRootOfAShare) {
    EXPECT_TRUE(IsUncShareRoot(u"\\\\server\\share"));
    EXPECT_TRUE(IsUncShareRoot(u"\\\\server\\share\\"));
    EXPECT_FALSE(IsUncShareRoot(u"\\\\server"));
    EXPECT_FALSE(IsUncShareRoot(u"\\\\server\\"));
    EXPECT_FALSE(IsUncShareRoot(u"\\\\server\\share\\folder"));
    EXPECT_FALSE(IsUncShareRoot(u"C:\\share"));
    EXPECT_FALSE(IsUncShareRoot(u"\\\\?\\UNC\\server\\share"));
}

TEST(WidePath, LongPathsTakeTheVerbatimPrefix) {
    const std::u16string drive = u"C:\\" + std::u16string(255, u'a');  // 258 units
    const std::u16string at259 = drive + u"b";
    const std::u16string at260 = drive + u"bc";
    EXPECT_EQ(LongForm(drive), drive);
    EXPECT_EQ(LongForm(at259), at259) << "MAX_PATH holds 259 characters and the NUL";
    EXPECT_EQ(LongForm(at260), u"\\\\?\\" + at260);

    const std::u16string share = u"\\\\server\\share\\" + std::u16string(250, u'x');
    EXPECT_EQ(LongForm(share), u"\\\\?\\UNC\\server\\share\\" + std::u16string(250, u'x'));

    // '/' is an ordinary character after the prefix: every separator becomes '\'.
    const std::u16string slashes =
        u"C:/" + std::u16string(200, u'a') + u"/" + std::u16string(100, u'b');
    EXPECT_EQ(LongForm(slashes),
              u"\\\\?\\C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(100, u'b'));

    // Already verbatim, or not a full path (the prefix would change what it names): kept.
    const std::u16string verbatim = u"\\\\?\\C:\\" + std::u16string(300, u'v');
    EXPECT_EQ(LongForm(verbatim), verbatim);
    const std::u16string relative(300, u'r');
    EXPECT_EQ(LongForm(relative), relative);
}

TEST(WidePath, LongFormThatDoesNotFitIsRefused) {
    const std::u16string at260 = u"C:\\" + std::u16string(257, u'a');
    EXPECT_EQ(LongForm(at260, 4 + 260 + 1), u"\\\\?\\" + at260);
    EXPECT_EQ(LongForm(at260, 4 + 260), u"(does not fit)");
}

TEST(SectorAlignment, OnlySectorsThatDivideTheDeviceAlignmentFit) {
    for (const std::size_t sector : {512u, 1024u, 2048u, 4096u}) {
        EXPECT_TRUE(SectorSizeFits(sector)) << sector;
    }
    for (const std::size_t sector : {0u, 520u, 3000u, 8192u, 65536u}) {
        EXPECT_FALSE(SectorSizeFits(sector)) << sector;
    }
}

TEST(SectorAlignment, AddressCountAndOffsetMustAllBeWholeSectors) {
    alignas(4096) static char buffer[3 * 4096];
    struct Case {
        const char* name;
        std::size_t shift, count;
        std::uint64_t offset;
        std::size_t sector;
        bool aligned;
    };
    const Case cases[] = {
        {"all whole 4 KiB sectors", 0, 8192, 4096, 4096, true},
        {"512-byte sectors at a 512 boundary", 512, 1536, 1024, 512, true},
        {"buffer one byte off", 1, 4096, 0, 512, false},
        {"buffer at 512 on 4 KiB sectors", 512, 4096, 0, 4096, false},
        {"count one short", 0, 4095, 0, 4096, false},
        {"count one over", 0, 4097, 0, 4096, false},
        {"offset one over", 0, 4096, 4097, 4096, false},
        {"offset past 4 GiB, whole", 0, 4096, 0x100000000ull, 4096, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSectorAligned(buffer + c.shift, c.count, c.offset, c.sector), c.aligned)
            << c.name;
    }
}

}  // namespace
