#include "platform/text_encoding.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// One iconv conversion descriptor, open for as many texts as its owner converts.
class CConverter {
  public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter() {
        if (Usable()) iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool Usable() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Appends the converted text to `out`. With lossy set, a byte sequence that cannot be
    // converted is replaced by '?' and the conversion goes on after it; without, false at the
    // first such sequence.
    bool Append(std::string_view in, bool lossy, std::string& out) {
        if (!Usable()) return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char chunk[4096];
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = chunk;
            size_t outLeft = sizeof chunk;
            size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(chunk, sizeof chunk - outLeft);
            if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
            if (!lossy) return false;
            // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
            out.push_back('?');
            ++inPtr;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return true;
    }

  private:
    iconv_t m_cd;
};

// One conversion of a whole text.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   bool lossy) {
    CConverter converter(to, from);
    std::string out;
    if (!converter.Append(in, lossy, out)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, false);
}

namespace {

// What each CP932 code converts to, asked of the converters once per code and kept for the
// process: single bytes by their value, double bytes by lead * 256 + trail. One word per code:
// its state in the low byte, the length of its UTF-8 form in the next, and that form (a BMP
// character, at most three bytes) above. Only the codes a text holds are ever asked, so that a
// text's first conversion costs no more than its later ones.
enum : std::uint64_t {
    kCodeUnknown = 0,
    kCodeRoundTrips = 1,   // converts to Unicode and back to itself: carried as that character
    kCodeDefinedOnly = 2,  // converts to Unicode, but back to another code
    kCodeUndefined = 3,    // converts to nothing
};
std::array<std::atomic<std::uint64_t>, 65536> g_cp932Codes{};

// The word of a code as the converters answer it; nullopt when they cannot be opened (nothing
// is then kept, and the code counts as undefined).
std::optional<std::uint64_t> AskConverters(std::string_view code) {
    thread_local CConverter toUtf8("UTF-8", "CP932");
    thread_local CConverter toCp932("CP932", "UTF-8");
    if (!toUtf8.Usable() || !toCp932.Usable()) return std::nullopt;
    std::string utf8;
    if (!toUtf8.Append(code, false, utf8)) return kCodeUndefined;
    std::string back;
    if (!toCp932.Append(utf8, false, back) || back != code || utf8.size() > 3) {
        return kCodeDefinedOnly;
    }
    std::uint64_t word = kCodeRoundTrips | (static_cast<std::uint64_t>(utf8.size()) << 8);
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(utf8[k])) << (16 + 8 * k);
    }
    return word;
}

// The cached word of a code (one byte, or a lead byte and its trail).
std::uint64_t CodeWord(std::string_view code) {
    const auto index =
        static_cast<std::size_t>(code.size() == 1 ? static_cast<unsigned char>(code[0])
                                                  : static_cast<unsigned char>(code[0]) * 256u +
                                                        static_cast<unsigned char>(code[1]));
    std::atomic<std::uint64_t>& known = g_cp932Codes[index];
    std::uint64_t word = known.load(std::memory_order_relaxed);
    if ((word & 0xFF) == kCodeUnknown) {
        const std::optional<std::uint64_t> asked = AskConverters(code);
        if (!asked) return kCodeUndefined;
        word = *asked;
        known.store(word, std::memory_order_relaxed);
    }
    return word;
}

void AppendCodeUtf8(std::string& out, std::uint64_t word) {
    const auto length = static_cast<std::size_t>((word >> 8) & 0xFF);
    for (std::size_t k = 0; k < length; ++k) {
        out.push_back(static_cast<char>((word >> (16 + 8 * k)) & 0xFF));
    }
}

}  // namespace

bool IsCp932Text(std::string_view cp932) {
    const std::size_t size = cp932.size();
    for (std::size_t i = 0; i < size;) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // A lead byte at the very end is a character cut short.
        const std::size_t length = IsSjisLeadByte(byte) ? 2 : 1;
        if (i + length > size) return false;
        if ((CodeWord(cp932.substr(i, length)) & 0xFF) == kCodeUndefined) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, false);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, true).value_or(std::string());
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, true).value_or(std::string());
}

namespace {

struct CharsetNameEntry {
    std::string_view name;
    TextCharset charset;
};

// The first name of each charset is the one CharsetName gives.
constexpr CharsetNameEntry kCharsetNames[] = {
    {"UTF-8", TextCharset::Utf8},
    {"UTF8", TextCharset::Utf8},
    {"US-ASCII", TextCharset::Utf8},
    {"ASCII", TextCharset::Utf8},
    {"CP932", TextCharset::Cp932},
    {"SHIFT_JIS", TextCharset::Cp932},
    {"SHIFT-JIS", TextCharset::Cp932},
    {"SJIS", TextCharset::Cp932},
    {"WINDOWS-31J", TextCharset::Cp932},
    {"MS932", TextCharset::Cp932},
    {"UTF-16LE", TextCharset::Utf16Le},
    {"UTF-16BE", TextCharset::Utf16Be},
    {"ISO-8859-1", TextCharset::Latin1},
    {"LATIN1", TextCharset::Latin1},
    {"EUC-JP", TextCharset::EucJp},
    {"EUCJP", TextCharset::EucJp},
    {"X-EUC-JP", TextCharset::EucJp},
    {"ISO-2022-JP", TextCharset::Iso2022Jp},
    {"CSISO2022JP", TextCharset::Iso2022Jp},
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<TextCharset> CharsetByName(std::string_view name) {
    for (const CharsetNameEntry& entry : kCharsetNames) {
        if (SameNameIgnoringCase(name, entry.name)) return entry.charset;
    }
    return std::nullopt;
}

std::string_view CharsetName(TextCharset charset) {
    for (const CharsetNameEntry& entry : kCharsetNames) {
        if (entry.charset == charset) return entry.name;
    }
    return "UTF-8";
}

bool IsWellFormedUtf8(std::string_view bytes) {
    // The well-formed byte sequences of the Unicode standard: after the lead byte, the first
    // continuation byte has a narrower range for E0, ED, F0 and F4; every other is 80-BF.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int continuations = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p < continuations) return false;
        if (*p < low || *p > high) return false;
        for (int k = 1; k < continuations; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
        }
        p += continuations;
    }
    return true;
}

std::optional<std::string> CharsetToUtf8(std::string_view bytes, TextCharset charset) {
    std::optional<std::string> text;
    switch (charset) {
        case TextCharset::Utf8:
            // The converter takes sequences above U+10FFFF as UTF-8; the test here does not.
            if (IsWellFormedUtf8(bytes)) text = std::string(bytes);
            return text;
        case TextCharset::Cp932:
            text = Cp932ToUtf8(bytes);
            break;
        case TextCharset::Utf16Le:
            text = Convert("UTF-8", "UTF-16LE", bytes, false);
            break;
        case TextCharset::Utf16Be:
            text = Convert("UTF-8", "UTF-16BE", bytes, false);
            break;
        case TextCharset::Latin1:
            text = Convert("UTF-8", "ISO-8859-1", bytes, false);
            break;
        case TextCharset::EucJp:
            // The form with the Windows extensions (NEC and IBM), as the phones' own texts use.
            text = Convert("UTF-8", "EUC-JP-MS", bytes, false);
            break;
        case TextCharset::Iso2022Jp:
            text = Convert("UTF-8", "ISO-2022-JP", bytes, false);
            break;
    }
    // Whatever a converter gives is held to the same test before a reader sees it.
    if (text && !IsWellFormedUtf8(*text)) text.reset();
    return text;
}

namespace {

// First code point of the carriers: byte b (0x80-0xFF) is carried as U+F700 + b.
constexpr unsigned kCarrierBase = 0xF700;

void AppendCarrier(std::string& out, unsigned char byte) {
    const unsigned code = kCarrierBase + byte;
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

// The byte a carrier at `at` stands for; -1 when no carrier starts there.
int CarriedByteAt(std::string_view utf8, std::size_t at) {
    if (at + 3 > utf8.size() || static_cast<unsigned char>(utf8[at]) != 0xEF) return -1;
    const auto second = static_cast<unsigned char>(utf8[at + 1]);
    const auto third = static_cast<unsigned char>(utf8[at + 2]);
    if ((second != 0x9E && second != 0x9F) || (third & 0xC0) != 0x80) return -1;
    const unsigned code = 0xF000 | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
    return static_cast<int>(code - kCarrierBase);
}

}  // namespace

std::string Cp932ToCarriedUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    std::size_t i = 0;
    while (i < cp932.size()) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x80) {
            // ASCII is the same in CP932 and UTF-8.
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        std::size_t width = 1;
        std::uint64_t word = kCodeUndefined;
        if (IsSjisLeadByte(byte) && i + 1 < cp932.size()) {
            word = CodeWord(cp932.substr(i, 2));
            // A code that converts to Unicode but not back has both bytes carried, so that its
            // trail byte is not read as a lead; an undefined pair carries the lead byte alone.
            if ((word & 0xFF) != kCodeUndefined) width = 2;
        } else if (!IsSjisLeadByte(byte)) {
            word = CodeWord(cp932.substr(i, 1));
        }
        if ((word & 0xFF) == kCodeRoundTrips) {
            AppendCodeUtf8(out, word);
        } else {
            for (std::size_t k = 0; k < width; ++k) {
                const auto carried = static_cast<unsigned char>(cp932[i + k]);
                if (carried < 0x80) {
                    out.push_back(static_cast<char>(carried));
                } else {
                    AppendCarrier(out, carried);
                }
            }
        }
        i += width;
    }
    return out;
}

std::string CarriedUtf8ToCp932(std::string_view utf8) {
    thread_local CConverter toCp932("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // ASCII is the same in UTF-8 and CP932.
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        const int carried = CarriedByteAt(utf8, i);
        if (carried >= 0) {
            out.push_back(static_cast<char>(carried));
            i += 3;
            continue;
        }
        // A run of other characters up to the next ASCII byte or carrier is converted in one
        // go; a sequence that cannot be converted becomes '?' a byte at a time.
        std::size_t end = i + 1;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80 &&
               CarriedByteAt(utf8, end) < 0) {
            ++end;
        }
        toCp932.Append(utf8.substr(i, end - i), true, out);
        i = end;
    }
    return out;
}
