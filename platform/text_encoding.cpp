#include "platform/text_encoding.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <mutex>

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

// What the converter says of each CP932 character, asked once per character and kept for the
// process: by the byte of a single-byte character or lead * 256 + trail of a double-byte one.
// CP932 is converted character by character without state, so a text converts exactly when
// each of its characters does.
enum : std::uint8_t { kCharacterUnknown = 0, kCharacterConverts = 1, kCharacterRefused = 2 };
std::array<std::atomic<std::uint8_t>, 65536> g_cp932Characters{};

bool CharacterConverts(std::string_view character) {
    const auto index = static_cast<std::size_t>(
        character.size() == 1 ? static_cast<unsigned char>(character[0])
                              : static_cast<unsigned char>(character[0]) * 256u +
                                    static_cast<unsigned char>(character[1]));
    std::atomic<std::uint8_t>& known = g_cp932Characters[index];
    std::uint8_t state = known.load(std::memory_order_relaxed);
    if (state == kCharacterUnknown) {
        thread_local CConverter converter("UTF-8", "CP932");
        std::string scratch;
        state =
            converter.Append(character, false, scratch) ? kCharacterConverts : kCharacterRefused;
        if (converter.Usable()) known.store(state, std::memory_order_relaxed);
    }
    return state == kCharacterConverts;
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
        if (!CharacterConverts(cp932.substr(i, length))) return false;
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

// Which CP932 codes convert to Unicode and back unchanged: single bytes by their value, double
// bytes by lead * 256 + trail. Built once, on first use.
struct RoundTripTable {
    std::bitset<256> single;
    std::bitset<65536> twoByte;
    // Codes that convert to Unicode at all (some of them come back as another code).
    std::bitset<65536> twoByteDefined;
};

// True when the code converts to Unicode and back to itself; `defined` says whether it converts
// to Unicode at all.
bool RoundTrips(CConverter& toUtf8, CConverter& toCp932, std::string_view code, bool& defined) {
    std::string utf8;
    defined = toUtf8.Append(code, false, utf8);
    std::string back;
    return defined && toCp932.Append(utf8, false, back) && back == code;
}

const RoundTripTable& Cp932RoundTrips() {
    static RoundTripTable table;
    static std::once_flag once;
    std::call_once(once, [] {
        CConverter toUtf8("UTF-8", "CP932");
        CConverter toCp932("CP932", "UTF-8");
        bool defined = false;
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            if (IsSjisLeadByte(static_cast<unsigned char>(byte))) continue;
            const char code[1] = {static_cast<char>(byte)};
            table.single[byte] = RoundTrips(toUtf8, toCp932, {code, 1}, defined);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const unsigned index = lead * 256 + trail;
                table.twoByte[index] = RoundTrips(toUtf8, toCp932, {code, 2}, defined);
                table.twoByteDefined[index] = defined;
            }
        }
    });
    return table;
}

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
    const RoundTripTable& table = Cp932RoundTrips();
    CConverter toUtf8("UTF-8", "CP932");
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    // Runs of characters that round-trip are converted in one go.
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end > runStart) toUtf8.Append(cp932.substr(runStart, end - runStart), true, out);
    };
    std::size_t i = 0;
    while (i < cp932.size()) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        std::size_t width = 1;
        bool converted = false;
        if (IsSjisLeadByte(byte) && i + 1 < cp932.size()) {
            const unsigned index = byte * 256u + static_cast<unsigned char>(cp932[i + 1]);
            if (table.twoByte[index]) {
                converted = true;
                width = 2;
            } else if (table.twoByteDefined[index]) {
                width = 2;  // both bytes are carried, so that the trail byte is not read as a lead
            }
        } else if (!IsSjisLeadByte(byte)) {
            converted = table.single[byte];
        }
        if (!converted) {
            flush(i);
            for (std::size_t k = 0; k < width; ++k) {
                const auto carried = static_cast<unsigned char>(cp932[i + k]);
                if (carried < 0x80) {
                    out.push_back(static_cast<char>(carried));
                } else {
                    AppendCarrier(out, carried);
                }
            }
            runStart = i + width;
        }
        i += width;
    }
    flush(cp932.size());
    return out;
}

std::string CarriedUtf8ToCp932(std::string_view utf8) {
    CConverter toCp932("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    std::size_t runStart = 0;
    // Every carrier begins with 0xEF, which only ever begins a character in UTF-8.
    for (std::size_t i = utf8.find('\xEF'); i != std::string_view::npos;
         i = utf8.find('\xEF', i + 1)) {
        const int carried = CarriedByteAt(utf8, i);
        if (carried < 0) continue;
        if (i > runStart) toCp932.Append(utf8.substr(runStart, i - runStart), true, out);
        out.push_back(static_cast<char>(carried));
        i += 2;
        runStart = i + 1;
    }
    if (runStart < utf8.size()) toCp932.Append(utf8.substr(runStart), true, out);
    return out;
}
