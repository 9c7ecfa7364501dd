#include "app/toolkit_style.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// The style sheet for every screen of the process.
constexpr const char* kCompactStyle = R"css(
* { font-feature-settings: "palt"; }
button { padding: 0px 2px; min-height: 0px; min-width: 0px; }
entry { padding: 0px 1px; min-height: 0px; min-width: 0px; }
checkbutton, radiobutton { padding: 0px; min-height: 0px; }
checkbutton check, radiobutton radio { margin: 0px 2px 0px 0px; min-width: 12px; min-height: 12px; }
)css";

// GTK is already loaded by the toolkit; its functions are looked up at run time so the build
// needs no GTK headers of its own.
template <typename Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

constexpr unsigned kApplicationPriority = 600;  // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION

}  // namespace

void ApplyCompactControlStyle() {
    using NewProvider = void* (*)();
    using LoadFromData = int (*)(void*, const char*, long, void**);
    using DefaultScreen = void* (*)();
    using AddProvider = void (*)(void*, void*, unsigned);
    using Unref = void (*)(void*);
    const auto newProvider = Lookup<NewProvider>("gtk_css_provider_new");
    const auto loadFromData = Lookup<LoadFromData>("gtk_css_provider_load_from_data");
    const auto defaultScreen = Lookup<DefaultScreen>("gdk_screen_get_default");
    const auto addProvider = Lookup<AddProvider>("gtk_style_context_add_provider_for_screen");
    const auto unref = Lookup<Unref>("g_object_unref");
    if (!newProvider || !loadFromData || !defaultScreen || !addProvider || !unref) return;
    void* screen = defaultScreen();
    if (screen == nullptr) return;
    void* provider = newProvider();
    if (provider == nullptr) return;
    if (loadFromData(provider, kCompactStyle, static_cast<long>(std::strlen(kCompactStyle)),
                     nullptr)) {
        addProvider(screen, provider, kApplicationPriority);
    }
    unref(provider);
}
