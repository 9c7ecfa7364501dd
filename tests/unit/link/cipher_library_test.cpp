/*
 * Loads cipher libraries from shared objects, both directly by path and through the environment
 * setting that is read at start-up. A loaded library must encipher and decipher a text through its
 * key functions; one that cannot be loaded or lacks a function must be refused with a reason. At
 * start-up that reason becomes an error message and the program does not go on, while no setting
 * at all lets it run without a library.
 */
#include "link/cipher_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/recording_ui_port.h"

namespace {

// Sets VORNEX_CIPHER_LIBRARY for the test and takes it away again.
class CCipherSetting {
  public:
    // A null value removes the setting, which is a different case from a setting that is present
    // but empty.
    explicit CCipherSetting(const char* value) {
        if (value == nullptr) {
            unsetenv(kCipherLibrarySetting);
        } else {
            setenv(kCipherLibrarySetting, value, 1);
        }
    }
    ~CCipherSetting() { unsetenv(kCipherLibrarySetting); }
};

}  // namespace

TEST(CipherLibrary, TheKeystreamLibraryEnciphersThroughTheFourFunctions) {
    std::string error;
    std::unique_ptr<CCipherLibrary> library =
        CCipherLibrary::Load(VORNEX_KEYSTREAM_CIPHER_LIBRARY, error);
    ASSERT_TRUE(library) << error;
    EXPECT_TRUE(error.empty());

    CipherKeyArea area{};
    CipherKeyHandle key = library->KeyCreate(area);
    EXPECT_NE(area, CipherKeyArea{});
    const std::string original = "GET /naisen.txt HTTP/1.1\r\n";
    std::string data = original;
    // Input and output are the same buffer, so the text is changed in place and the original has
    // to be kept for comparison.
    library->SendEncrypt(key, static_cast<int>(data.size()), data.data(), data.data());
    EXPECT_NE(data, original);
    // The key's receive stream starts where its send stream did: deciphering gives it back.
    library->RecvDecrypt(key, static_cast<int>(data.size()), data.data(), data.data());
    EXPECT_EQ(data, original);
    library->KeyDestroy(key);
}

TEST(CipherLibrary, AMissingLibraryOrFunctionIsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(CCipherLibrary::Load("/nonexistent/libcipher.so", error));
    EXPECT_NE(error.find("/nonexistent/libcipher.so cannot be loaded"), std::string::npos) << error;

    // This library does load; it is refused because one of the functions cannot be found in it.
    EXPECT_FALSE(CCipherLibrary::Load(VORNEX_INCOMPLETE_CIPHER_LIBRARY, error));
    EXPECT_NE(error.find("has no function KVX_RecvDecrypt"), std::string::npos) << error;
}

TEST(CipherLibrary, StartUpLoadsWhatTheSettingNames) {
    struct Case {
        const char* setting;
        bool runs;     // the program goes on
        bool library;  // with a loaded library (else the pass-through)
        const char* message;
    };
    const Case cases[] = {
        {nullptr, true, false, nullptr},
        {"", true, false, nullptr},
        {VORNEX_KEYSTREAM_CIPHER_LIBRARY, true, true, nullptr},
        {"/nonexistent/libcipher.so", false, false,
         "\n暗号ライブラリを使用できません。\nVORNEX_CIPHER_LIBRARY: /nonexistent/libcipher.so "
         "cannot be loaded: "},
        {VORNEX_INCOMPLETE_CIPHER_LIBRARY, false, false, "has no function KVX_RecvDecrypt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "(no setting)" : c.setting);
        // Must stand before LoadStartupCipher and live until after it. It is destroyed at the end
        // of each round, so no case sees the setting of the one before.
        CCipherSetting setting(c.setting);
        CRecordingUiPort ui;
        std::unique_ptr<CCipherLibrary> library;
        EXPECT_EQ(LoadStartupCipher(ui, library), c.runs);
        EXPECT_EQ(library != nullptr, c.library);
        auto messages = ui.Messages();
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        // Stops the test here, since messages[0] must not be read from an empty list.
        ASSERT_EQ(messages.size(), 1u);
        // Only a part is looked for: the text after "cannot be loaded: " is left open.
        EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
        EXPECT_EQ(messages[0].caption, "エラー");
        EXPECT_EQ(messages[0].style, MessageStyle::Error);
    }
}
