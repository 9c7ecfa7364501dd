// CSharedLibrary: a shared library loaded at run time and the functions found in it, for a
// library the user names or one that only some commands need (they then pay for loading it).
//
//   CSharedLibrary library;
//   if (!library.Open("libexample.so.1", error)) ...;     // error: the loader's reason
//   decltype(&example_open) open = nullptr;
//   if (!library.Find("example_open", open, error)) ...;  // error names the function
#pragma once

#include <string>

class CSharedLibrary {
  public:
    CSharedLibrary() = default;
    ~CSharedLibrary();
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // Loads the library (a path, or a name the dynamic loader finds), resolving every symbol
    // at once. False with "NAME cannot be loaded: REASON".
    bool Open(const std::string& name, std::string& error);

    // Finds a function of the loaded library. False with "the library has no function NAME".
    template <typename Function>
    bool Find(const char* name, Function& function, std::string& error) const {
        function = reinterpret_cast<Function>(FindSymbol(name, error));
        return function != nullptr;
    }

    // Keeps the library loaded after this object is gone, for libraries that keep per-thread
    // state and must not be unloaded while the process runs.
    void KeepLoaded() { m_keepLoaded = true; }

  private:
    void* FindSymbol(const char* name, std::string& error) const;

    void* m_handle = nullptr;
    bool m_keepLoaded = false;
};
