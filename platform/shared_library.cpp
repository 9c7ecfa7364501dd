/*
 * Wraps dlopen and dlsym. Function pointers found through an object stay valid only while the
 * library is loaded, so they must not outlive it unless KeepLoaded was called.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

CSharedLibrary::~CSharedLibrary() {
    if (m_handle != nullptr && !m_keepLoaded) dlclose(m_handle);
}

bool CSharedLibrary::Open(const std::string& name, std::string& error) {
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle != nullptr) return true;
    // dlerror clears its message once read, so the result is kept.
    const char* reason = dlerror();
    error = name;
    error += " cannot be loaded: ";
    error += reason != nullptr ? reason : "unknown reason";
    return false;
}

void* CSharedLibrary::FindSymbol(const char* name, std::string& error) const {
    void* symbol = m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
    if (symbol == nullptr) {
        error = "the library has no function ";
        error += name;
    }
    return symbol;
}
