// CCipherLibrary: a CCipher that calls the four functions of a cipher library loaded at run
// time (the C interface of link/kvx_cipher.h).
//
//   std::unique_ptr<CCipherLibrary> library;
//   if (!LoadStartupCipher(ui, library)) return;        // message shown: the tool cannot run
//   CCipher& cipher = library ? *library : passThrough;  // no setting: pass-through
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/cipher.h"
#include "link/kvx_cipher.h"
#include "platform/shared_library.h"
#include "platform/ui_port.h"

// The setting that names the library (a path, or a name the dynamic loader finds).
inline constexpr const char* kCipherLibrarySetting = "VORNEX_CIPHER_LIBRARY";

class CCipherLibrary : public CCipher {
  public:
    // Loads the library and finds its four functions. nullptr when it cannot be loaded or
    // lacks a function; error then says which and why (one line).
    static std::unique_ptr<CCipherLibrary> Load(const std::string& path, std::string& error);
    ~CCipherLibrary() override;
    CCipherLibrary(const CCipherLibrary&) = delete;
    CCipherLibrary& operator=(const CCipherLibrary&) = delete;

    CipherKeyHandle KeyCreate(CipherKeyArea& keyArea) override;
    void KeyDestroy(CipherKeyHandle key) override;
    void SendEncrypt(CipherKeyHandle key, int length, const char* input, char* output) override;
    void RecvDecrypt(CipherKeyHandle key, int length, const char* input, char* output) override;

  private:
    CCipherLibrary() = default;

    CSharedLibrary m_library;
    decltype(&KVX_KeyCreate) m_keyCreate = nullptr;
    decltype(&KVX_KeyDestroy) m_keyDestroy = nullptr;
    decltype(&KVX_SendEncrypt) m_sendEncrypt = nullptr;
    decltype(&KVX_RecvDecrypt) m_recvDecrypt = nullptr;
};

// The library the setting names. nullptr with an empty error when the setting is absent or
// empty (the tool then uses the pass-through cipher); nullptr with the reason when it names a
// library that cannot be used.
std::unique_ptr<CCipherLibrary> LoadCipherLibraryFromSetting(std::string& error);

// The message that stops the tool at start-up, for the reason Load gave: begins and ends with a
// line break, as the tool's error messages do.
std::string CipherLibraryMessage(std::string_view error);

// Start-up of the desktop tool and of vornex-cli: the library the setting names into `library`
// (left empty without the setting). False after the message (caption "エラー") when the setting
// names a library that cannot be used; the program then stops, as it does not run without its
// cipher.
bool LoadStartupCipher(UiPort& ui, std::unique_ptr<CCipherLibrary>& library);
