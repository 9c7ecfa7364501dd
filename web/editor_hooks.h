// EditorHooks: the two calls through which the HTTP server reaches the page generator and the
// form decoder. The server calls both in a worker thread, with the data lock held.
#pragma once

#include <functional>
#include <string>

struct EditorHooks {
    // Produces the script for a request path (URL-decoded, every '/' turned into '\\', for
    // example "\\hoshu\\16tansyuku_01m.js") and its query text (undecoded, without the '?',
    // empty when there is none). `modified` is the server's m_bModified, read and cleared here.
    // True with the script's bytes in `script`; false when nothing is produced (answer 404).
    std::function<bool(const std::string& path, const std::string& query, int& modified,
                       std::string& script)>
        ProduceScript;
    // Decodes one submitted form body (CP932 bytes, application/x-www-form-urlencoded) into the
    // banks and shows the validation message, if there is one, through the UiPort; it returns
    // after the user answered it. It clears the usage-error flag before decoding.
    std::function<void(const std::string& body)> DecodeForm;
};
