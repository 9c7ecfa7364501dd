// CEasyHttpWorker: one browser connection of the editor's server, from the accept to the end of
// its single request. It reads the request without the data lock; only forms and generated
// scripts are then handled under it.
#pragma once

#include <memory>
#include <string>

#include "link/tcp_socket.h"
#include "web/http_request.h"

class CEasyHttpServer;

class CEasyHttpWorker {
  public:
    CEasyHttpWorker(CEasyHttpServer& server, std::unique_ptr<CTcpSocket> client);
    ~CEasyHttpWorker();
    CEasyHttpWorker(const CEasyHttpWorker&) = delete;
    CEasyHttpWorker& operator=(const CEasyHttpWorker&) = delete;

    // Handles the whole request and closes the connection.
    void Run();

  private:
    // Reads request line, headers and body. False when the connection is to be closed without
    // an answer.
    bool ReadRequest();
    // True when the request may be served: Host names this server, Sec-Fetch-Site (when sent)
    // is not another site, Origin (when sent) is this server's own, Referer (when it is the only
    // one of the three) names this server, and no two lines of these names differ.
    bool AccessAllowed() const;
    // True when the request path names an HTML page this server answers: a listed page whose
    // template exists, or an .html / .htm file of the document root.
    bool IsEditorPage() const;
    // True when the path names a script the generator makes (not a listed page, not a plain
    // script of the document root): it is made under the data lock.
    bool IsGeneratedScript() const;
    // Answers the request read: forms and generated scripts under the data lock (the answer
    // sent once it is let go), everything else without it.
    void Serve();
    void HandleForm();
    // Answers a listed page or a file of the document root.
    void AnswerRequest();
    // The whole answer with the generator's script, or 404; made under the data lock.
    std::string ScriptAnswer();
    // Header block and body (none for HEAD) of an answer made in memory.
    std::string InMemoryAnswer(int status, int kind, const std::string* bytes) const;
    void SendAnswer(int status, int kind, const std::string* bytes, const std::string* fileName);
    // Sends everything; `more` when further bytes follow at once.
    bool SendBytes(const char* data, std::size_t size, bool more = false);
    // The answer to a decoded form: 303 See Other back to the page, with its query.
    std::string SeeOtherAnswer() const;
    // Frees the body's memory once the request has been handled.
    void ReleaseBody();
    // The CR LF copy of a listed page's template; false when it cannot be opened.
    bool MakeTemplatePage(std::string& page);

    CEasyHttpServer& m_server;
    std::unique_ptr<CTcpSocket> m_client;
    int m_nMethod = kHttpOther;
    std::string m_requestLine;
    RequestTarget m_target;
    RequestHeaders m_headers;
    std::string m_body;
    bool m_bForm = false;
    bool m_bRefusedBody = false;  // a body that is no form for an editor page: answered 400
    int m_bRedirect = 0;          // 1 once a form was decoded: answered 303 See Other
};
