// Fault injection, tracing and exception safety around every route.
#include "HttpRoutes.h"

#include "Markup.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <iostream>

namespace qvserver {

namespace {

// Reads the port of either address family in host byte order. Any other family gives -1, which no
// request port can equal.
int PortOf(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    }
    if (addr.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    }
    return -1;
}

// The HTTP library does not hand its socket to handlers, so the connection is found among the
// process's descriptors by its two port numbers and shut down before any byte of a reply is sent.
void DropConnection(const httplib::Request& req) {
    // Each entry of this directory names one open descriptor of the process. When the directory
    // cannot be opened, the connection is left as it is.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Entries such as "." and ".." do not parse fully as numbers, and the directory's own
        // descriptor is not the connection, so both are passed over.
        if (*end != '\0' || fd == dirfd(dir)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLen = sizeof local;
        socklen_t peerLen = sizeof peer;
        // Descriptors that are not connected sockets fail one of these calls and are skipped. So
        // is the listening socket, which has no peer.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) {
            continue;
        }
        if (PortOf(local) == req.local_port && PortOf(peer) == req.remote_port) {
            // Shutdown rather than close: the descriptor stays valid for the library, which still
            // owns and later closes it, while the client sees the connection end.
            shutdown(static_cast<int>(fd), SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

// Allows only letters, digits, dots, dashes, colons and brackets, which covers a name, an IPv4 or
// bracketed IPv6 address and a port, up to 255 bytes. Anything else, the empty string included, is
// refused.
bool SaneHost(const std::string& host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpRoutes::HttpRoutes(httplib::Server& http, FaultPlan& faults, const std::string& tracePath)
    : m_http(http), m_faults(faults) {
    if (!tracePath.empty()) {
        // Opened for appending, so lines from earlier runs are kept. With an empty path the stream
        // stays closed and Trace writes nothing.
        m_trace.open(tracePath, std::ios::app | std::ios::binary);
    }
}

void HttpRoutes::Get(const std::string& pattern, RouteHandler handler) { m_http.Get(pattern, Wrap(std::move(handler))); }

// The HTTP library caps bodies it parses itself at 8 KiB for URL-encoded forms, too little for a long
// answer (each Chinese character takes nine bytes percent-encoded), so POST bodies are read here.
void HttpRoutes::Post(const std::string& pattern, RouteHandler handler) {
    RouteHandler wrapped = Wrap(std::move(handler));
    // This form of Post makes the library pass the raw body to this lambda instead of parsing it.
    // The copy of the request then receives the body, the files or the form fields before the
    // wrapped handler runs.
    m_http.Post(pattern, [wrapped](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        httplib::Request full = req;
        bool ok = true;
        // The library checks only an announced length against the limit; chunks are counted here.
        size_t received = 0;
        // Counts every chunk, and once the running total passes kMaxBody the reader is told to
        // stop. With the 8 MiB limit, a chunk of 6 MiB followed by one of 3 MiB stops at the
        // second.
        const auto admit = [&received](size_t length) {
            received += length;
            return received <= kMaxBody;
        };
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems parts;
            ok = reader(
                [&](const httplib::MultipartFormData& part) {
                    // A new part starts with no content, and the data callback appends to the most
                    // recent part, so the header callback must always come first for each part.
                    parts.push_back(part);
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (!admit(length)) {
                        return false;
                    }
                    parts.back().content.append(data, length);
                    return true;
                });
            for (auto& part : parts) {
                // Parts are stored under their field name, the same way the library would store
                // them.
                full.files.emplace(part.name, std::move(part));
            }
        } else {
            ok = reader([&](const char* data, size_t length) {
                if (!admit(length)) {
                    return false;
                }
                full.body.append(data, length);
                return true;
            });
            // Only a content type that starts with the URL-encoded form type is split into params.
            // Any other body reaches the handler as raw text.
            if (full.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
                ParseForm(full.body, full.params);
            }
        }
        // Checked before ok, because an oversized body also makes the reader fail and the client
        // should learn that size was the reason. The Connection header asks that the connection
        // not be reused after a body that was not fully read.
        if (received > kMaxBody) {
            res.status = 413;
            res.set_header("Connection", "close");
            return;
        }
        if (!ok) {
            if (res.status < 400) {
                res.status = 400;  // a broken body; an oversized one already carries 413
            }
            return;
        }
        // Only a complete body within the limit reaches the wrapped handler, which adds the trace,
        // the fault plan and the exception guard.
        wrapped(full, res);
    });
}

bool IsChunked(const httplib::Request& req) {
    // Lowercased first so that any spelling of "chunked" counts, and it is matched anywhere in the
    // list of encodings.
    std::string encoding = req.get_header_value("Transfer-Encoding");
    for (char& c : encoding) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return encoding.find("chunked") != std::string::npos;
}

void ParseForm(const std::string& body, httplib::Params& params) {
    size_t start = 0;
    // The condition admits start equal to the size, so a trailing "&" ends cleanly. Empty pieces,
    // as in "a=1&&b=2", are skipped, and a piece without "=" becomes a name with an empty value.
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        std::string piece = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            std::string name = PercentDecode(piece.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
            // Params is a multimap, so a repeated name keeps every value in the order it arrived.
            params.emplace(std::move(name), std::move(value));
        }
        if (amp == std::string::npos) {
            break;
        }
        start = amp + 1;
    }
}

std::string PercentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void HttpRoutes::Trace(const httplib::Request& req) {
    if (!m_trace.is_open()) {
        return;
    }
    // The line is built before the lock is taken, so only the write itself is serialized between
    // request threads.
    std::string line = req.method + " " + req.target;
    if (req.is_multipart_form_data()) {
        for (const auto& [name, part] : req.files) {
            line += " " + name + "=";
            // Text fields are URL-encoded so the entry stays on one line. Uploaded files are
            // summed up by name and byte count instead of their content.
            line += part.filename.empty() ? UrlEncode(part.content)
                                          : "<file " + UrlEncode(part.filename) + " " +
                                                std::to_string(part.content.size()) + " bytes>";
        }
    } else if (!req.body.empty()) {
        line += " " + req.body;
    }
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_trace << line << '\n';
    // Flushed after each line so that the trace can be read while the server runs.
    m_trace.flush();
}

RouteHandler HttpRoutes::Wrap(RouteHandler handler) {
    // The wrapper captures this, so the HttpRoutes object must outlive the server's use of the
    // routes.
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
        // Every request is traced before any fault applies, so injected failures appear in the
        // trace as well.
        Trace(req);
        // A fault is looked up by path alone, whatever the method.
        auto fault = m_faults.Take(req.path);
        if (fault) {
            switch (fault->kind) {
            // ServerError, Drop and Empty answer without running the handler. Delay and BadXml let
            // it run.
            case FaultKind::ServerError:
                res.status = 500;
                res.set_content("injected failure", "text/plain");
                return;
            case FaultKind::Drop:
                // The socket is severed first, so no byte of the 500 reply can reach the client.
                DropConnection(req);
                res.status = 500;
                return;
            case FaultKind::Empty:
                res.status = 200;
                res.set_content("", "text/xml; charset=utf-8");
                return;
            case FaultKind::Delay:
                m_faults.Sleep(fault->delayMs);
                break;
            case FaultKind::BadXml:
                break;
            }
        }
        // An exception from the handler becomes a 500 with an XML refusal whose return is -1. The
        // message is logged with the method and path.
        try {
            handler(req, res);
        } catch (const std::exception& e) {
            std::cerr << "quorvin-server: " << req.method << " " << req.path << ": " << e.what() << std::endl;
            res.status = 500;
            SendXml(res, XmlReply().Element("return", -1).Element("errinfo", "服务器内部错误").Document());
        }
        // Applied after the handler, so it cuts whatever reply was produced, the exception reply
        // included. A 101-byte body keeps its first 50 bytes plus "<".
        if (fault && fault->kind == FaultKind::BadXml) {
            // Half of the real reply: an unterminated document that still starts like the real one.
            std::string half = res.body.substr(0, res.body.size() / 2) + "<";
            res.set_content(half, "text/xml; charset=utf-8");
        }
    };
}

std::string BaseUrl(const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    if (!SaneHost(host)) {
        host = "127.0.0.1:" + std::to_string(req.local_port);
    }
    return "http://" + host;
}

void SendXml(httplib::Response& res, const std::string& document) {
    res.set_content(document, "text/xml; charset=utf-8");
}

void SendHtml(httplib::Response& res, const std::string& page) { res.set_content(page, "text/html; charset=utf-8"); }

}  // namespace qvserver
