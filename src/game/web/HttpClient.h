#pragma once

#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SYS_Option;
struct lua_State;
typedef void CURL;
typedef void CURLM;

namespace Orvane
{
struct TransferSink;

// The game's client of its web service over libcurl. Form posts go to the
// configured base URL through one multi handle that the client drives itself
// until they end, each with the checksums of six data files; their replies wait
// under request ids until "Receive" takes them. Downloads and uploads are single
// blocking transfers to URLs that scripts give. Every transfer speaks http or
// https only, TLS 1.2 or later with the peer and its host name verified, and has
// time and size limits. Main thread only.
class HttpClient
{
public:
    // Posts: 20 s in all, 5 s to connect; transfers: 5 s to connect, then ended
    // when slower than 1 byte a second for 20 s.
    static constexpr long kPostSeconds = 20;
    static constexpr long kConnectSeconds = 5;
    static constexpr long kStalledSeconds = 20;
    static constexpr long kReplyBytes = 16L << 20;
    static constexpr long kDownloadBytes = 256L << 20;

    // One form field of a post: name and content.
    using Field = std::pair<std::string, std::string>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The section "General": "BaseUrl", the start of every post's URL, and "CaFile",
    // a certificate file trusted besides the system's store.
    void ReadConfiguration(SYS_Option& configuration);
    // The nine functions of the game's Lua table, bound to this client, which must
    // outlive the table's functions.
    void RegisterLua(const LuaPlus::LuaObject& table);
    // Drops the Lua handler before its Lua state goes.
    void ReleaseLua() { connectionFailureHandler_ = LuaPlus::LuaObject(); }

    // Posts the fields and the checksums to the base URL followed by path; the
    // request id, or 0 when nothing was sent. The reply is complete on return.
    uint32_t Post(const std::string& path, const std::vector<Field>& fields);
    // The reply of a request, taken; false without one (or with an empty one).
    bool TakeReply(uint32_t requestId, std::string& reply);
    // The URL's body replaces the file inside the home folder, or the file stays.
    bool Download(const std::string& localFile, const std::string& url);
    // Puts the file (inside the data or home folder) to the URL; true on a 2xx answer.
    bool Upload(const std::string& localFile, const std::string& url);

    // Lua functions; their arguments start at 2, after the table.
    int OnConnectionFailed(lua_State* lua);
    int SendRequest(lua_State* lua);
    int Receive(lua_State* lua);
    int Upload(lua_State* lua);
    int Download(lua_State* lua);
    int ProxyEnable(lua_State* lua);
    int ProxyEnableAuth(lua_State* lua);
    int ProxySetAddr(lua_State* lua);
    int ProxySetAuth(lua_State* lua);

private:
    // Drives the multi handle until no transfer runs; a failed one is reported.
    void Pump();
    // Calls the connection-failure handler, when it is a function, with the translated text.
    void ReportError(int code);
    void SetupPost(CURL* transfer, const std::string& url, TransferSink& sink);
    // Everything but the body: protocols, TLS, verification, connection limit, proxy.
    void SetupTransfer(CURL* transfer, const std::string& url);
    void ApplyProxy(CURL* transfer);
    uint32_t NextRequestId();

    CURLM* multi_;
    uint32_t requestCounter_ = 0;
    std::map<uint32_t, std::string> replies_;
    int32_t proxyMode_ = 0;
    std::string proxyAddress_;
    bool proxyAuthentication_ = false;
    std::string proxyCredentials_;
    std::string baseUrl_;
    std::string caFile_;
    LuaPlus::LuaObject connectionFailureHandler_;
};
} // namespace Orvane
