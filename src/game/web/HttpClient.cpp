/*
 * Gives Lua scripts web access through libcurl: form posts whose replies are fetched later by id,
 * plus blocking file uploads and downloads. A post goes onto one shared multi handle, and Post
 * blocks in Pump until nothing on it runs or libcurl fails. The body lands in a TransferSink that
 * points into replies_; a failed post has that text cleared and the Lua failure handler called.
 * Every transfer gets the same setup: web protocols only, verified TLS 1.2 or newer, a connect
 * timeout and the proxy chosen through the Proxy calls. Posting needs BaseUrl, read by
 * ReadConfiguration; without it Post sends nothing.
 */
#include "game/web/HttpClient.h"

#include "core/LUA/Binding.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Option.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "gui/GUI/Translate.h"
#include "platform/lua/LuaException.h"
#include "platform/lua/LuaFunction.h"

#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <zlib.h>

namespace Orvane
{
// Where a transfer's body goes: appended to a text, written to a file or dropped;
// past the limit the transfer fails.
struct TransferSink
{
    // The most bytes the body may have; it is also given to libcurl as the largest file size, so a
    // transfer that declares a bigger size fails before any body.
    curl_off_t limit;
    // When set, the body is appended here and the descriptor is not used.
    std::string* text = nullptr;
    // Written to only when text is null and this is not negative; with neither, the body is
    // counted and dropped.
    int descriptor = -1;
    // Bytes accepted so far, checked against limit before each chunk.
    curl_off_t received = 0;
};

namespace
{
// The data files whose checksums every post carries, by field name.
struct ChecksumField
{
    const char* field;
    const char* file;
};
// Sent after the caller's fields, in this order; an unreadable file gives its field an empty
// value.
constexpr ChecksumField kChecksumFields[] = {
    {"crc_inventorydef", "./Inventory/Definitions.xml"},  {"crc_level1", "./Levels/Level1.xml"},
    {"crc_leveldef", "./Levels/Definitions.xml"},         {"crc_levelextdef", "./Levels/ExtendDefinitions.xslt"},
    {"crc_levelmayadef", "./Levels/DefinitionsMaya.xml"}, {"crc_leveltracks", "./Levels/tracks.xml"},
};

// Only the web's protocols, also where a redirect leads.
constexpr const char* kProtocols = "http,https";
// Only downloads follow redirects; posts and uploads take the first answer.
constexpr long kMaximumRedirects = 10;

// These deleters let every early return free the easy handle and the form.
struct TransferDeleter
{
    void operator()(CURL* transfer) const { curl_easy_cleanup(transfer); }
};
using Transfer = std::unique_ptr<CURL, TransferDeleter>;

struct FormDeleter
{
    void operator()(curl_mime* form) const { curl_mime_free(form); }
};
using Form = std::unique_ptr<curl_mime, FormDeleter>;

// The libcurl write callback: returning anything other than the chunk size makes libcurl abort
// with a write error, so 0 means over the limit or a failed file write.
size_t WriteToSink(char* data, size_t size, size_t count, void* user)
{
    TransferSink& sink = *static_cast<TransferSink*>(user);
    const size_t bytes = size * count;
    // Example: with limit 100 and 90 received, a 20-byte chunk gives 20 > 10, so nothing is stored
    // and the transfer fails.
    if (static_cast<curl_off_t>(bytes) > sink.limit - sink.received)
        return 0;
    sink.received += static_cast<curl_off_t>(bytes);
    // A text sink takes priority; with no text and no descriptor the chunk is only counted.
    if (sink.text)
        sink.text->append(data, bytes);
    else if (sink.descriptor >= 0 && !SYS::WriteAll(sink.descriptor, data, bytes))
        return 0;
    return bytes;
}

void SetSink(CURL* transfer, TransferSink& sink)
{
    // The sink is passed by address, so it must outlive the transfer's last write.
    curl_easy_setopt(transfer, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(transfer, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(transfer, CURLOPT_MAXFILESIZE_LARGE, sink.limit);
}

// A download or upload ends when slower than 1 byte a second for a while.
void SetStallLimit(CURL* transfer)
{
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_TIME, HttpClient::kStalledSeconds);
}

// zlib's CRC-32 of the data file in uppercase hexadecimal; empty when it cannot be read.
std::string Checksum(const char* file)
{
    std::ifstream stream(SYS::ResolvePath(file), std::ios::binary);
    if (!stream)
        return {};
    uLong crc = crc32(0L, Z_NULL, 0);
    char buffer[1 << 16];
    // Reads in 64 KiB blocks; the last, partial block sets the fail bit but its gcount is still
    // added, and the next read returns 0 and ends the loop.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(stream.gcount()));
    char text[16];
    // Uppercase hex without leading zeros: a CRC of 0x00A1B2C3 gives "A1B2C3".
    std::snprintf(text, sizeof text, "%lX", crc);
    return text;
}

void AddField(curl_mime* form, const std::string& name, const std::string& content)
{
    // libcurl copies the name and the data, so the strings need not outlive this call.
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, content.data(), content.size());
}

// Argument index as text: a string, or a number in Lua's own notation.
std::string TextArgument(lua_State* lua, int index)
{
    // A number passes too, since lua_isstring accepts numbers.
    if (!lua_isstring(lua, index))
        luaL_argerror(lua, index, "bad argument");
    // Converting a copy keeps the original intact: lua_tolstring turns a number into a string in
    // place, which would break lua_next when index is a key.
    lua_pushvalue(lua, index);
    size_t length = 0;
    // The length keeps any embedded zero bytes in the copy.
    const char* text = lua_tolstring(lua, -1, &length);
    std::string copy(text, length);
    lua_pop(lua, 1);
    return copy;
}
} // namespace

HttpClient::HttpClient()
{
    // The function-local static runs curl_global_init once for every client; a failure is only
    // reported, and the multi handle is still created.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_ALL);
    if (initialised != CURLE_OK)
        SYS::Report(SYS::Error, 0, "libcurl: %s", curl_easy_strerror(initialised));
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient()
{
    curl_multi_cleanup(multi_);
}

void HttpClient::ReadConfiguration(SYS_Option& configuration)
{
    // Without a General section, the address and CA file keep their previous values.
    if (!configuration.SetSection("General"))
        return;
    baseUrl_ = configuration.GetString("BaseUrl", "");
    // An empty CaFile leaves libcurl's default certificates in use.
    caFile_ = configuration.GetString("CaFile", "");
}

void HttpClient::RegisterLua(const LuaPlus::LuaObject& table)
{
    LUA::RegisterCallee(table, "OnConnectionFailed", this, &HttpClient::OnConnectionFailed);
    LUA::RegisterCallee(table, "SendRequest", this, &HttpClient::SendRequest);
    LUA::RegisterCallee(table, "Receive", this, &HttpClient::Receive);
    LUA::RegisterCallee(table, "Upload", this, &HttpClient::Upload);
    LUA::RegisterCallee(table, "Download", this, &HttpClient::Download);
    LUA::RegisterCallee(table, "ProxyEnable", this, &HttpClient::ProxyEnable);
    LUA::RegisterCallee(table, "ProxyEnableAuth", this, &HttpClient::ProxyEnableAuth);
    LUA::RegisterCallee(table, "ProxySetAddr", this, &HttpClient::ProxySetAddr);
    LUA::RegisterCallee(table, "ProxySetAuth", this, &HttpClient::ProxySetAuth);
}

uint32_t HttpClient::Post(const std::string& path, const std::vector<Field>& fields)
{
    if (baseUrl_.empty())
    {
        SYS::Report(SYS::Warning, 0, "SendRequest: no service address (\"BaseUrl\" of \"General\"), nothing sent");
        // Returns 0, an id that no request gets, so callers can tell nothing was sent.
        return 0;
    }
    const Transfer transfer(curl_easy_init());
    // The form is made for this handle and declared after it, so it is freed first when both go
    // out of scope.
    const Form form(curl_mime_init(transfer.get()));
    if (!transfer || !form)
        return 0;
    for (const Field& field : fields)
        AddField(form.get(), field.first, field.second);
    for (const ChecksumField& checksum : kChecksumFields)
        AddField(form.get(), checksum.field, Checksum(checksum.file));

    const uint32_t id = NextRequestId();
    // Creating the entry now gives the body a place to land and makes the id count as held for
    // NextRequestId and Receive.
    TransferSink sink{kReplyBytes, &replies_[id]};
    SetupPost(transfer.get(), baseUrl_ + path, sink);
    curl_easy_setopt(transfer.get(), CURLOPT_MIMEPOST, form.get());
    if (curl_multi_add_handle(multi_, transfer.get()) != CURLM_OK)
    {
        replies_.erase(id);
        return 0;
    }
    // Unless libcurl fails, this returns only once no transfer runs, so the reply is complete, or
    // cleared on failure.
    Pump();
    // Still there only when libcurl itself failed while driving it.
    curl_multi_remove_handle(multi_, transfer.get());
    // The id is returned even for a failed post; its empty held reply then tells Receive that
    // nothing came.
    return id;
}

bool HttpClient::TakeReply(uint32_t requestId, std::string& reply)
{
    const auto held = replies_.find(requestId);
    if (held == replies_.end())
        return false;
    reply = std::move(held->second);
    replies_.erase(held);
    // An empty reply, such as a failed post's, is still erased but counts as none.
    return !reply.empty();
}

bool HttpClient::Download(const std::string& localFile, const std::string& url)
{
    std::string target;
    if (!SYS::ResolveHomePath(localFile, target))
        return false;
    const size_t slash = target.rfind('/');
    // Creates only the last directory of the path, and its result is not checked; a path like
    // "/file" has slash 0 and is skipped.
    if (slash != std::string::npos && slash > 0)
        ::mkdir(target.substr(0, slash).c_str(), 0755);

    const Transfer transfer(curl_easy_init());
    if (!transfer)
        return false;
    SetupTransfer(transfer.get(), url);
    SetStallLimit(transfer.get());
    curl_easy_setopt(transfer.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(transfer.get(), CURLOPT_MAXREDIRS, kMaximumRedirects);
    // This stays CURLE_OK if the callback never performed the transfer, which the warning below
    // reports as a file that cannot be written.
    CURLcode result = CURLE_OK;
    const bool replaced = SYS::ReplaceDiskFile(target,
                                               [&](int descriptor)
                                               {
                                                   // The sink lives only in the callback, and the
                                                   // transfer is performed there too, so no write comes
                                                   // after the sink ends.
                                                   TransferSink sink{kDownloadBytes, nullptr, descriptor};
                                                   SetSink(transfer.get(), sink);
                                                   result = curl_easy_perform(transfer.get());
                                                   return result == CURLE_OK;
                                               });
    if (!replaced)
        SYS::Report(SYS::Warning, 0, "Download to '%s' failed: %s", localFile.c_str(),
                    result == CURLE_OK ? "the file cannot be written" : curl_easy_strerror(result));
    return replaced;
}

bool HttpClient::Upload(const std::string& localFile, const std::string& url)
{
    std::string source;
    if (!SYS::ResolveDataPath(localFile, source))
        return false;
    // fclose runs on every return through the deleter.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(source.c_str(), "rb"), std::fclose);
    struct stat status;
    // Only regular files are sent, since their size comes from fstat.
    if (!file || ::fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
        return SYS::Fail(SYS::Warning, 0, "Upload: '%s' cannot be read", localFile.c_str());

    const Transfer transfer(curl_easy_init());
    if (!transfer)
        return false;
    SetupTransfer(transfer.get(), url);
    SetStallLimit(transfer.get());
    curl_easy_setopt(transfer.get(), CURLOPT_UPLOAD, 1L);
    // With no read function set, libcurl reads the body from this FILE* itself.
    curl_easy_setopt(transfer.get(), CURLOPT_READDATA, file.get());
    curl_easy_setopt(transfer.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(status.st_size));
    // The server's answer is counted against the reply limit and dropped.
    TransferSink answer{kReplyBytes};
    SetSink(transfer.get(), answer);
    const CURLcode result = curl_easy_perform(transfer.get());
    long code = 0;
    curl_easy_getinfo(transfer.get(), CURLINFO_RESPONSE_CODE, &code);
    if (result != CURLE_OK)
        return SYS::Fail(SYS::Warning, 0, "Upload of '%s' failed: %s", localFile.c_str(), curl_easy_strerror(result));
    // A 3xx answer is not followed, so it gives false without an error; statuses of 400 and up
    // have already failed through CURLOPT_FAILONERROR.
    return code >= 200 && code <= 299;
}

int HttpClient::OnConnectionFailed(lua_State* lua)
{
    // Argument 2 becomes the handler, and with no argument the handler is cleared; a non-function
    // is kept, but ReportError ignores it.
    connectionFailureHandler_ =
        lua_gettop(lua) >= 2 ? LuaPlus::LuaObject(LuaPlus::LuaState::CastState(lua), 2) : LuaPlus::LuaObject();
    return 0;
}

int HttpClient::SendRequest(lua_State* lua)
{
    // The path is read from index 2 and the fields from index 3; when index 3 is not a table,
    // nothing is sent and no value is returned.
    const std::string path = LUA::GetCheckedArgument<std::string>(lua, 2);
    if (!lua_istable(lua, 3))
        return 0;
    std::vector<Field> fields;
    lua_pushnil(lua);
    // lua_next pops the key and pushes the next key and value; after the last pair it pushes
    // nothing.
    while (lua_next(lua, 3))
    {
        const int keyType = lua_type(lua, -2);
        // Values must be strings, so a number value is refused; keys may be strings or numbers,
        // and a number key becomes text such as "1".
        if (lua_type(lua, -1) != LUA_TSTRING || (keyType != LUA_TSTRING && keyType != LUA_TNUMBER))
        {
            SYS::ReportMessage(keyType == LUA_TSTRING
                                   ? "SendRequest received non string argument for key: " + TextArgument(lua, -2)
                                   : std::string("SendRequest received non string argument"),
                               SYS::Error, 0);
            // Pops both value and key, since lua_next will not run again; nothing is sent.
            lua_pop(lua, 2);
            return 0;
        }
        fields.emplace_back(TextArgument(lua, -2), TextArgument(lua, -1));
        // Pops only the value, leaving the key for the next lua_next.
        lua_pop(lua, 1);
    }
    const uint32_t id = Post(path, fields);
    // When the post could not start, the script gets no value.
    if (id == 0)
        return 0;
    lua_pushnumber(lua, id);
    return 1;
}

int HttpClient::Receive(lua_State* lua)
{
    const uint32_t id = LUA::GetCheckedArgument<unsigned int>(lua, 2);
    // Pending transfers are driven first.
    Pump();
    if (!replies_.count(id))
    {
        // The short sleep keeps a script that polls in a loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }
    std::string reply;
    // A failed post's empty reply is consumed here, so later calls with that id also get nothing.
    if (!TakeReply(id, reply))
        return 0;
    lua_pushlstring(lua, reply.data(), reply.size());
    return 1;
}

int HttpClient::Upload(lua_State* lua)
{
    const std::string localFile = LUA::GetCheckedArgument<std::string>(lua, 2);
    // The local file is read before the URL, which is read inside the call.
    lua_pushboolean(lua, Upload(localFile, LUA::GetCheckedArgument<std::string>(lua, 3)));
    return 1;
}

int HttpClient::Download(lua_State* lua)
{
    const std::string localFile = LUA::GetCheckedArgument<std::string>(lua, 2);
    lua_pushboolean(lua, Download(localFile, LUA::GetCheckedArgument<std::string>(lua, 3)));
    return 1;
}

int HttpClient::ProxyEnable(lua_State* lua)
{
    // 1 selects HTTP, 2 SOCKS4, and any other value no proxy; ApplyProxy reads it.
    proxyMode_ = LUA::GetCheckedArgument<int>(lua, 2);
    return 0;
}

int HttpClient::ProxyEnableAuth(lua_State* lua)
{
    // An argument that is not a boolean leaves the setting unchanged.
    if (lua_type(lua, 2) == LUA_TBOOLEAN)
        proxyAuthentication_ = lua_toboolean(lua, 2) != 0;
    return 0;
}

int HttpClient::ProxySetAddr(lua_State* lua)
{
    const std::string host = LUA::GetCheckedArgument<std::string>(lua, 2);
    // The port may be a number or a string: 8080 gives "host:8080".
    proxyAddress_ = host + ":" + TextArgument(lua, 3);
    return 0;
}

int HttpClient::ProxySetAuth(lua_State* lua)
{
    const std::string user = LUA::GetCheckedArgument<std::string>(lua, 2);
    const std::string password = LUA::GetCheckedArgument<std::string>(lua, 3);
    // With an empty password, only the user name is sent, without a colon.
    proxyCredentials_ = password.empty() ? user : user + ":" + password;
    return 0;
}

void HttpClient::Pump()
{
    int running = 0;
    do
    {
        // When libcurl fails, this returns at once, leaving unfinished handles on the multi handle
        // for their caller to remove.
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            return;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &queued))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* transfer = message->easy_handle;
            const CURLcode result = message->data.result;
            // A finished transfer is removed at once, whether it succeeded or failed.
            curl_multi_remove_handle(multi_, transfer);
            if (result == CURLE_OK)
                continue;
            // A failed post leaves no reply: what arrived of it is not the whole answer.
            TransferSink* sink = nullptr;
            // Posts store their sink here in SetupPost; for other handles the sink stays null and
            // nothing is cleared.
            curl_easy_getinfo(transfer, CURLINFO_PRIVATE, &sink);
            if (sink && sink->text)
                sink->text->clear();
            ReportError(result);
        }
        if (running > 0)
            curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    } while (running > 0);
}

void HttpClient::ReportError(int code)
{
    // The handler may replace itself while it runs.
    const LuaPlus::LuaObject handler = connectionFailureHandler_;
    if (!handler.IsFunction())
        return;
    const std::string text =
        GUI::Translate("Network error: ") + GUI::Translate(curl_easy_strerror(static_cast<CURLcode>(code)));
    try
    {
        // A script error in the handler is reported and not passed on, so Pump keeps going.
        const LuaPlus::LuaFunctionVoid call(handler);
        call(text);
    }
    catch (const LuaPlus::LuaException& error)
    {
        SYS::Report(SYS::Error, 0, "Lua: %s", error.what());
    }
}

void HttpClient::SetupPost(CURL* transfer, const std::string& url, TransferSink& sink)
{
    SetupTransfer(transfer, url);
    SetSink(transfer, sink);
    // Lets Pump find this sink from a finished handle and clear a failed post's text.
    curl_easy_setopt(transfer, CURLOPT_PRIVATE, &sink);
    // Posts have an overall time limit, while uploads and downloads have only the stall limit.
    curl_easy_setopt(transfer, CURLOPT_TIMEOUT, kPostSeconds);
    // A form of a few fields goes at once, without waiting for "100 Continue".
    static curl_slist* const noExpect = curl_slist_append(nullptr, "Expect:");
    // The header list is built on first use and shared by every post.
    curl_easy_setopt(transfer, CURLOPT_HTTPHEADER, noExpect);
}

void HttpClient::SetupTransfer(CURL* transfer, const std::string& url)
{
    curl_easy_setopt(transfer, CURLOPT_URL, url.c_str());
    curl_easy_setopt(transfer, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(transfer, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    // TLS 1.2 is the minimum, and newer versions are still accepted.
    curl_easy_setopt(transfer, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 checks that the certificate names the host, and the peer check verifies its chain.
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty())
        curl_easy_setopt(transfer, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(transfer, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Keeps libcurl from using signals, such as for its timeouts.
    curl_easy_setopt(transfer, CURLOPT_NOSIGNAL, 1L);
    // An error status is a failed transfer, and its page is no reply.
    curl_easy_setopt(transfer, CURLOPT_FAILONERROR, 1L);
    ApplyProxy(transfer);
}

void HttpClient::ApplyProxy(CURL* transfer)
{
    constexpr int32_t kHttpProxy = 1;
    constexpr int32_t kSocks4Proxy = 2;
    if (proxyMode_ != kHttpProxy && proxyMode_ != kSocks4Proxy)
    {
        // Not even one from the environment.
        curl_easy_setopt(transfer, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(transfer, CURLOPT_PROXY, proxyAddress_.c_str());
    curl_easy_setopt(transfer, CURLOPT_PROXYTYPE,
                     static_cast<long>(proxyMode_ == kHttpProxy ? CURLPROXY_HTTP : CURLPROXY_SOCKS4));
    // Credentials are sent only with a chosen proxy, and only after ProxyEnableAuth(true).
    if (proxyAuthentication_)
        curl_easy_setopt(transfer, CURLOPT_PROXYUSERPWD, proxyCredentials_.c_str());
}

uint32_t HttpClient::NextRequestId()
{
    // Ids only grow, and after wrapping skip those whose replies are still held.
    do
        ++requestCounter_;
    while (requestCounter_ == 0 || replies_.count(requestCounter_));
    // Example: at 0xFFFFFFFF the next increment wraps to 0, which is skipped, so 1 is returned
    // unless its reply is still held, and then 2.
    return requestCounter_;
}
} // namespace Orvane
