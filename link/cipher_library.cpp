#include "link/cipher_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

// The loader's own text for the last failure, or a plain one.
std::string LoaderError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

template <typename Function>
bool FindFunction(void* handle, const char* name, Function& out, std::string& error) {
    dlerror();
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (out != nullptr) return true;
    error = "the library has no function " + std::string(name);
    return false;
}

}  // namespace

std::unique_ptr<CCipherLibrary> CCipherLibrary::Load(const std::string& path, std::string& error) {
    error.clear();
    std::unique_ptr<CCipherLibrary> library(new CCipherLibrary);
    library->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library->m_handle == nullptr) {
        error = path + " cannot be loaded: " + LoaderError("unknown reason");
        return nullptr;
    }
    if (!FindFunction(library->m_handle, "KVX_KeyCreate", library->m_keyCreate, error) ||
        !FindFunction(library->m_handle, "KVX_KeyDestroy", library->m_keyDestroy, error) ||
        !FindFunction(library->m_handle, "KVX_SendEncrypt", library->m_sendEncrypt, error) ||
        !FindFunction(library->m_handle, "KVX_RecvDecrypt", library->m_recvDecrypt, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return library;
}

CCipherLibrary::~CCipherLibrary() {
    if (m_handle != nullptr) dlclose(m_handle);
}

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
    if (error.empty()) return true;
    ui.MessageBox(0, CipherLibraryMessage(error), "エラー", MessageStyle::Error);
    return false;
}
