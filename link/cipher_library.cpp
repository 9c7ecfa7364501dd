/*
 * Binds four functions of a library loaded at run time and forwards the CCipher calls to them. At
 * start-up the path comes from an environment variable, and the error text decides whether the
 * program goes on or shows a message and stops. The function pointers are filled in once, by Load,
 * before a caller gets the object.
 */
#include "link/cipher_library.h"

#include <cstdlib>

std::unique_ptr<CCipherLibrary> CCipherLibrary::Load(const std::string& path, std::string& error) {
    error.clear();
    // The constructor is private, so std::make_unique could not be used here.
    std::unique_ptr<CCipherLibrary> library(new CCipherLibrary);
    if (!library->m_library.Open(path, error)) return nullptr;
    const CSharedLibrary& loaded = library->m_library;
    // The chain ends at the first function not found. An object is returned only with all four
    // bound, which is why the methods call them without a null test.
    if (!loaded.Find("KVX_KeyCreate", library->m_keyCreate, error) ||
        !loaded.Find("KVX_KeyDestroy", library->m_keyDestroy, error) ||
        !loaded.Find("KVX_SendEncrypt", library->m_sendEncrypt, error) ||
        !loaded.Find("KVX_RecvDecrypt", library->m_recvDecrypt, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return library;
}

CCipherLibrary::~CCipherLibrary() = default;

CipherKeyHandle CCipherLibrary::KeyCreate(CipherKeyArea& keyArea) {
    return m_keyCreate(keyArea.data());
}

void CCipherLibrary::KeyDestroy(CipherKeyHandle key) { m_keyDestroy(key); }

void CCipherLibrary::SendEncrypt(CipherKeyHandle key, int length, const char* input, char* output) {
    m_sendEncrypt(key, length, input, output);
}

void CCipherLibrary::RecvDecrypt(CipherKeyHandle key, int length, const char* input, char* output) {
    m_recvDecrypt(key, length, input, output);
}

std::unique_ptr<CCipherLibrary> LoadCipherLibraryFromSetting(std::string& error) {
    error.clear();
    const char* path = std::getenv(kCipherLibrarySetting);
    // The error stays empty here, which tells "no setting" from "library unusable"; both return
    // nullptr.
    if (path == nullptr || *path == '\0') return nullptr;
    return CCipherLibrary::Load(path, error);
}

std::string CipherLibraryMessage(std::string_view error) {
    return "\n暗号ライブラリを使用できません。\n" + std::string(kCipherLibrarySetting) + ": " +
           std::string(error) + "\n";
}

bool LoadStartupCipher(UiPort& ui, std::unique_ptr<CCipherLibrary>& library) {
    std::string error;
    library = LoadCipherLibraryFromSetting(error);
    // Tests the error, not the pointer: a null library is a valid result without the setting.
    if (error.empty()) return true;
    ui.MessageBox(0, CipherLibraryMessage(error), "エラー", MessageStyle::Error);
    return false;
}
