/*
 * Binds page generation and form decoding to a message port held by reference; the overload taking
 * a window wraps its fixed handle in a function and goes through the other.
 */
#include "web/editor_hooks_factory.h"

#include "phonebook/edit_check.h"
#include "web/edit_result.h"
#include "web/form_decoder.h"
#include "web/script_file.h"

EditorHooks MakeEditorHooks(UiPort& ui, std::function<WindowHandle()> ownerOf) {
    EditorHooks hooks;
    hooks.ProduceScript = [](const std::string& path, const std::string& query, int& modified,
                             std::string& script) {
        return MakeScriptFile(path, query, modified, script);
    };
    hooks.DecodeForm = [&ui, ownerOf = std::move(ownerOf)](const std::string& body) {
        // DecodeForm leaves this flag alone, so an error from an earlier form would otherwise be
        // shown again.
        ClearUsageError();
        DecodeForm(body);
        ShowEditResult(ui, ownerOf ? ownerOf() : 0);
    };
    return hooks;
}

EditorHooks MakeEditorHooks(UiPort& ui, WindowHandle owner) {
    return MakeEditorHooks(ui, [owner] { return owner; });
}
