/*
 * Exercises the game's HTTP client through the Lua table it registers, against a Python loopback
 * service started in a child process for each test. The fixture makes a self-signed certificate
 * for localhost and a Lua state with the client bound under "Orvane". It also keeps a Lua list
 * "failures" that the connection-failed callback fills. Configure writes BaseUrl and CaFile into a
 * configuration file and has the client read it, so it must run before posting and can run again
 * to switch servers. Checks then read Lua globals, that failures list and the log.
 */
#include "game/web/HttpClient.h"

#include "GameFolders.h"
#include "LoopbackService.h"
#include "core/SYS/Option.h"
#include "platform/lua/LuaState.h"
#include "support/LuaStateFixture.h"

#include <curl/curl.h>
#include <map>
#include <memory>
#include <sstream>

namespace
{
using ZephTest::LoopbackService;

// The echo service's reply: its "name=value" lines by name.
std::map<std::string, std::string> Fields(const std::string& reply)
{
    // Each line splits at its first '='. A line without one maps whole to "<no =>", so a broken
    // reply shows up in the comparison, and a repeated name keeps its last value. Example:
    // "a=1\nb=x=y\nc" gives a → "1", b → "x=y", c → "<no =>".
    std::map<std::string, std::string> fields;
    std::istringstream lines(reply);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t equals = line.find('=');
        fields[line.substr(0, equals)] = equals == std::string::npos ? "<no =>" : line.substr(equals + 1);
    }
    return fields;
}

// What GET /bytes/<n> answers.
std::string ServedBytes(size_t size)
{
    // Byte i is i % 251, so 300 bytes run 0..250 and then 0..48 again; the downloaded files are
    // compared against exactly this sequence.
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(i % 251);
    return bytes;
}

// The exact text the failure callback is expected to pass on for a curl code: the prefix followed
// by curl's own message for that code.
std::string NetworkError(CURLcode code)
{
    return std::string("Network error: ") + curl_easy_strerror(code);
}

class HttpClientTest : public ZephTest::GameFolders
{
protected:
    // Order matters here. The folders give root_, the certificate must exist before any service is
    // started with it, and the client can only register into a live state. The callback is set
    // here so every test starts with an empty failures list; RunLua returns the error text, or an
    // empty string on success.
    void SetUp() override
    {
        GameFolders::SetUp();
        certificates_ = root_ + "/certificates";
        boost::filesystem::create_directories(certificates_);
        ASSERT_TRUE(ZephTest::MakeCertificate(certificates_, "localhost"));
        state_ = LuaPlus::LuaState::Create();
        client_ = std::make_unique<Orvane::HttpClient>();
        client_->RegisterLua(state_->GetGlobals().CreateTable("Orvane"));
        ASSERT_EQ(Lua("failures = {}\n"
                      "Orvane:OnConnectionFailed(function(text) failures[#failures + 1] = text end)"),
                  "");
    }
    // The client lets go of its Lua objects while the state still exists, and only then are the
    // client and the state destroyed.
    void TearDown() override
    {
        client_->ReleaseLua();
        client_.reset();
        LuaPlus::LuaState::Destroy(state_);
        GameFolders::TearDown();
    }

    std::string Certificate(const std::string& name) const { return certificates_ + "/" + name + ".pem"; }
    // "--store root_" is where the service keeps uploads, which is why the upload test reads them
    // back from root_.
    std::vector<std::string> ServerOptions(const std::string& name) const
    {
        return {"--cert", Certificate(name), "--key", certificates_ + "/" + name + ".key", "--store", root_};
    }

    // "General" as a configuration file gives it.
    void Configure(const std::string& baseUrl, const std::string& caFile)
    {
        // Each call rewrites the file and reads it again, so a test can point the client at
        // another server or CA file partway through; an empty CaFile leaves only the system store.
        Write(root_ + "/zeph.cfg", "[General]\nBaseUrl = \"" + baseUrl + "\"\nCaFile = \"" + caFile + "\"\n");
        SYS_Option configuration;
        ASSERT_TRUE(configuration.Open(root_ + "/zeph.cfg"));
        client_->ReadConfiguration(configuration);
    }

    std::string Lua(const std::string& code) { return ZephTest::RunLua(state_, code); }
    LuaPlus::LuaObject Global(const char* name) { return state_->GetGlobals()[name]; }
    // StrLen keeps embedded zero bytes; anything that is not a string gives a marker that cannot
    // equal a real reply.
    std::string GlobalText(const char* name)
    {
        const LuaPlus::LuaObject value = Global(name);
        return value.IsString() ? std::string(value.GetString(), value.StrLen()) : "<not a string>";
    }
    std::vector<std::string> Failures()
    {
        std::vector<std::string> failures;
        // Reads the list from index 1 up to its count, in the order the callback appended.
        const LuaPlus::LuaObject table = Global("failures");
        for (int i = 1; i <= table.GetCount(); ++i)
            failures.push_back(table[i].GetString());
        return failures;
    }
    // Posts one field and takes the reply into the global "reply" (nil without one).
    void PostAndReceive(const std::string& path)
    {
        // A non-number id means the client refused to post, which fails the test here.
        ASSERT_EQ(Lua("id = Orvane:SendRequest('" + path + "', {k = 'v'}); reply = Orvane:Receive(id)"), "");
        ASSERT_TRUE(Global("id").IsNumber()) << path;
    }

    std::string certificates_;
    LuaPlus::LuaState* state_ = nullptr;
    std::unique_ptr<Orvane::HttpClient> client_;
};

TEST_F(HttpClientTest, PostsCarryFieldsAndChecksumsAndRepliesWaitUnderTheirIds)
{
    // These are the files whose CRCs the client attaches: a large one, one with CRLF endings and
    // an empty one, each under its own field name.
    Write("Inventory/Definitions.xml", "<inventory/>");
    Write("Levels/Level1.xml", Bytes(70000, 1));
    Write("Levels/Definitions.xml", "<definitions/>\r\n");
    Write("Levels/ExtendDefinitions.xslt", Bytes(3, 2));
    Write("Levels/DefinitionsMaya.xml", "");
    const std::map<std::string, std::string> files = {
        {"crc_inventorydef", "Inventory/Definitions.xml"},  {"crc_level1", "Levels/Level1.xml"},
        {"crc_leveldef", "Levels/Definitions.xml"},         {"crc_levelextdef", "Levels/ExtendDefinitions.xslt"},
        {"crc_levelmayadef", "Levels/DefinitionsMaya.xml"},
    };
    // Started before the checksums are worked out; Port() only blocks when Configure asks for the
    // URL, so the server boots in the meantime.
    LoopbackService service(ServerOptions("localhost"));
    // Python's zlib, one "field=CRC" line a file.
    std::string command =
        "python3 -c \"import sys, zlib\n"
        "for a in sys.argv[1:]: f, p = a.split('='); print(f + '=%X' % zlib.crc32(open(p, 'rb').read()))\"";
    for (const auto& [field, file] : files)
        command += " " + field + "=" + file;
    // CommandOutput is empty when Python fails, which the size check below catches; '%X' gives
    // upper-case hex without leading zeros.
    std::map<std::string, std::string> checksums = Fields(ZephTest::CommandOutput(command));
    ASSERT_EQ(checksums.size(), files.size());
    // No tracks file is written, and the reply is expected to carry crc_leveltracks with an empty
    // value.
    checksums["crc_leveltracks"] = "";

    Configure(service.Url("https"), Certificate("localhost"));
    // Ids start at 1 and count up. A reply is held under its id until it is received once, so the
    // second Receive(a) gets nil, b's reply still waits after c is sent, and an id never handed
    // out also gets nil.
    ASSERT_EQ(Lua("a = Orvane:SendRequest('/echo', {player = 'ann', note = ''})\n"
                  "b = Orvane:SendRequest('/echo', {})\n"
                  "replyA = Orvane:Receive(a)\n"
                  "c = Orvane:SendRequest('/echo', {x = 'y'})\n"
                  "again = Orvane:Receive(a)\n"
                  "replyB = Orvane:Receive(b)\n"
                  "unknown = Orvane:Receive(99)"),
              "");
    EXPECT_EQ(Global("a").GetNumber(), 1);
    EXPECT_EQ(Global("b").GetNumber(), 2);
    EXPECT_EQ(Global("c").GetNumber(), 3) << "an id is never given again";
    EXPECT_TRUE(Global("again").IsNil());
    EXPECT_TRUE(Global("unknown").IsNil());
    // Every post carries all the checksums besides its own fields, and an empty value such as note
    // still arrives.
    std::map<std::string, std::string> expected = checksums;
    expected["player"] = "ann";
    expected["note"] = "";
    EXPECT_EQ(Fields(GlobalText("replyA")), expected);
    EXPECT_EQ(Fields(GlobalText("replyB")), checksums) << "an empty table sends the checksums only";
    EXPECT_EQ(Lua("replyC = Orvane:Receive(c)"), "");
    EXPECT_EQ(Fields(GlobalText("replyC"))["x"], "y");
    EXPECT_TRUE(Failures().empty());
}

TEST_F(HttpClientTest, RefusedPostsSendNothingAndUseNoId)
{
    // Nothing is configured yet, so there is no base URL.
    ASSERT_EQ(Lua("none = Orvane:SendRequest('/echo', {})"), "");
    EXPECT_TRUE(Global("none").IsNil());
    EXPECT_EQ(CountLogLines("no service address"), 1u) << "without a base URL nothing is posted";

    LoopbackService service(ServerOptions("localhost"));
    Configure(service.Url("https"), Certificate("localhost"));
    // Each refused call yields nil. A non-string value or key is logged exactly once, while a
    // missing or non-table argument is refused without any log line that mentions SendRequest.
    const struct
    {
        const char* call;
        const char* report;
    } cases[] = {
        {"Orvane:SendRequest('/echo', {score = 5})", "SendRequest received non string argument for key: score"},
        {"Orvane:SendRequest('/echo', {{}})", "SendRequest received non string argument"},
        {"Orvane:SendRequest('/echo', {[true] = 'x'})", "SendRequest received non string argument"},
        {"Orvane:SendRequest('/echo')", nullptr},
        {"Orvane:SendRequest('/echo', 'a=b')", nullptr},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case so the counts below see only that call's lines.
        log_->lines.clear();
        ASSERT_EQ(Lua(std::string("result = ") + c.call), "") << c.call;
        EXPECT_TRUE(Global("result").IsNil()) << c.call;
        if (c.report)
        {
            EXPECT_EQ(log_->lines.size(), 1u) << c.call;
        }
        EXPECT_EQ(CountLogLines(c.report ? c.report : "SendRequest"), c.report ? 1u : 0u) << c.call;
    }
    // The first accepted post still gets id 1, so none of the refusals above used up an id.
    ASSERT_EQ(Lua("first = Orvane:SendRequest('/echo', {[1] = 'one'}); reply = Orvane:Receive(first)"), "");
    EXPECT_EQ(Global("first").GetNumber(), 1);
    EXPECT_EQ(Fields(GlobalText("reply"))["1"], "one") << "a number key names its field";
}

TEST_F(HttpClientTest, ErrorStatusesAndOversizeRepliesFailAndLeaveNoReply)
{
    LoopbackService service(ServerOptions("localhost"));
    Configure(service.Url("https"), Certificate("localhost"));
    // 404 and 500 statuses report CURLE_HTTP_RETURNED_ERROR and /big reports a write error. /empty
    // gives no reply yet reports no failure.
    const struct
    {
        const char* path;
        std::string failure;
    } cases[] = {
        {"/status/500", NetworkError(CURLE_HTTP_RETURNED_ERROR)},
        {"/status/404", NetworkError(CURLE_HTTP_RETURNED_ERROR)},
        {"/big", NetworkError(CURLE_WRITE_ERROR)},
        {"/empty", ""},
    };
    for (const auto& c : cases)
    {
        // Reset for each case so each case expects at most its own failure.
        ASSERT_EQ(Lua("failures = {}"), "");
        PostAndReceive(c.path);
        EXPECT_TRUE(Global("reply").IsNil()) << c.path;
        EXPECT_EQ(Failures(), c.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.failure})
            << c.path;
    }
}

TEST_F(HttpClientTest, OnlyVerifiedPeersSpeakingTls12OrLaterAreAnswered)
{
    ASSERT_TRUE(ZephTest::MakeCertificate(certificates_, "other.invalid"));
    // Trusting both certificates makes the issuer known, so the "wrong host name" case fails only
    // because other.invalid's certificate does not name 127.0.0.1.
    Write(root_ + "/both.pem", Read(Certificate("localhost")) + Read(Certificate("other.invalid")));
    std::vector<std::string> tls11 = ServerOptions("localhost");
    tls11.push_back("--tls11");
    LoopbackService own(ServerOptions("localhost"));
    LoopbackService other(ServerOptions("other.invalid"));
    // This service is started with --tls11; it is the case the client must refuse.
    LoopbackService old(tls11);
    const struct
    {
        const char* name;
        LoopbackService& server;
        std::string caFile;
        bool answered;
    } cases[] = {
        {"own certificate through CaFile", own, Certificate("localhost"), true},
        {"the system store only", own, "", false},
        {"unknown issuer", other, Certificate("localhost"), false},
        {"wrong host name", other, root_ + "/both.pem", false},
        {"TLS 1.1", old, Certificate("localhost"), false},
    };
    for (const auto& c : cases)
    {
        // Reconfiguring for each case points the client at that case's server and CA file.
        Configure(c.server.Url("https"), c.caFile);
        ASSERT_EQ(Lua("failures = {}"), "");
        PostAndReceive("/echo");
        EXPECT_EQ(Global("reply").IsString(), c.answered) << c.name;
        const std::vector<std::string> failures = Failures();
        EXPECT_EQ(failures.size(), c.answered ? 0u : 1u) << c.name;
        for (const std::string& failure : failures)
            EXPECT_EQ(failure.rfind("Network error: ", 0), 0u) << c.name << ": " << failure;
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpokenAlsoAfterRedirects)
{
    LoopbackService service(ServerOptions("localhost"));
    LoopbackService plain({"--store", root_});
    // The ftp scheme is refused with CURLE_UNSUPPORTED_PROTOCOL, even though a server listens on
    // that port.
    Configure("ftp://127.0.0.1:" + std::to_string(service.Port()), "");
    PostAndReceive("/echo");
    EXPECT_EQ(Failures(), std::vector<std::string>{NetworkError(CURLE_UNSUPPORTED_PROTOCOL)});

    // Downloads take full URLs, so the base URL is emptied; the CA file still makes the service
    // trusted.
    Configure("", Certificate("localhost"));
    const std::string target = home_ + "/downloads/page.bin";
    // "old" marks that a refused download left the target untouched.
    Write(target, "old");
    const std::string secure = service.Url("https");
    // Redirects are followed only to http or https. A jump from https to a file URL is refused,
    // while one down to plain http is followed and its 300 bytes land.
    const struct
    {
        std::string url;
        bool downloaded;
    } cases[] = {
        {"file:///etc/hostname", false},
        {"ftp://127.0.0.1:" + std::to_string(plain.Port()) + "/x", false},
        {secure + "/redirect?to=file:///etc/hostname", false},
        {secure + "/redirect?to=" + plain.Url("http") + "/bytes/300", true},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Lua("ok = Orvane:Download('" + target + "', '" + c.url + "')"), "");
        EXPECT_EQ(Global("ok").GetBoolean(), c.downloaded) << c.url;
        EXPECT_EQ(Read(target), c.downloaded ? ServedBytes(300) : "old") << c.url;
    }
}

TEST_F(HttpClientTest, DownloadsReplaceTheFileOnlyWhenWhole)
{
    LoopbackService service(ServerOptions("localhost"));
    Configure("", Certificate("localhost"));
    const std::string url = service.Url("https");
    const std::string target = home_ + "/downloads/file.bin";
    // The downloads folder does not exist yet and must be created by the client.
    ASSERT_EQ(Lua("ok = Orvane:Download('" + target + "', '" + url + "/bytes/100000')"), "");
    EXPECT_TRUE(Global("ok").GetBoolean()) << "the missing folder is made";
    EXPECT_EQ(Read(target), ServedBytes(100000));

    Write(target, "old");
    // The error statuses and an over-limit body each fail and leave "old" in place.
    for (const char* path : {"/status/404", "/status/500", "/huge"})
    {
        ASSERT_EQ(Lua("ok = Orvane:Download('" + target + "', '" + url + path + "')"), "");
        EXPECT_FALSE(Global("ok").GetBoolean()) << path;
        EXPECT_EQ(Read(target), "old") << path;
    }
    // Exactly one entry, file.bin, remains, so no partial file is left next to it.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(home_ + "/downloads"),
                            boost::filesystem::directory_iterator()),
              1)
        << "no partial file is left beside the target";

    log_->lines.clear();
    // "Levels/x" names the data folder, which downloads may not write; "../x" and root_ lie
    // outside both folders. The two messages together must count three, one for each path.
    for (const std::string& outside : {std::string("../x"), root_ + "/x", std::string("Levels/x")})
    {
        ASSERT_EQ(Lua("ok = Orvane:Download('" + outside + "', '" + url + "/bytes/10')"), "");
        EXPECT_FALSE(Global("ok").GetBoolean()) << outside;
        EXPECT_FALSE(Exists(outside)) << outside;
    }
    EXPECT_EQ(CountLogLines("leaves the data and home folders") + CountLogLines("is not inside the home folder"), 3u);
}

TEST_F(HttpClientTest, AStalledDownloadEndsInItsLimit)
{
    LoopbackService service(ServerOptions("localhost"));
    Configure("", Certificate("localhost"));
    const std::string target = home_ + "/stalled.bin";
    Write(target, "old");
    // The download is expected to end with curl's timeout message logged once, leaving the old
    // content in place.
    ASSERT_EQ(Lua("ok = Orvane:Download('" + target + "', '" + service.Url("https") + "/stall')"), "");
    EXPECT_FALSE(Global("ok").GetBoolean());
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(CountLogLines(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)), 1u);
}

TEST_F(HttpClientTest, UploadsPutFilesOfTheDataAndHomeFolders)
{
    LoopbackService service(ServerOptions("localhost"));
    Configure("", Certificate("localhost"));
    const std::string url = service.Url("https");
    const std::string bytes = Bytes(200000, 3);
    Write(home_ + "/up.bin", bytes);
    Write("Levels/tracks.xml", "<tracks/>");
    // Files are looked up in the home and data folders, and "levels/TRACKS.xml" finds
    // "Levels/tracks.xml" despite the difference in case. A 500 status, a path climbing out, a
    // path outside both folders and a missing file all return false.
    const struct
    {
        std::string file;
        std::string path;
        bool answered;
    } cases[] = {
        {home_ + "/up.bin", "/upload/home.bin", true}, {"levels/TRACKS.xml", "/upload/data.bin", true},
        {home_ + "/up.bin", "/status/500", false},     {"../x", "/upload/x", false},
        {"/etc/hostname", "/upload/x", false},         {"missing.bin", "/upload/x", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Lua("ok = Orvane:Upload('" + c.file + "', '" + url + c.path + "')"), "");
        EXPECT_EQ(Global("ok").GetBoolean(), c.answered) << c.file << " to " << c.path;
    }
    // The service stores each upload in root_ under the last part of its path, byte for byte.
    EXPECT_EQ(Read(root_ + "/home.bin"), bytes);
    EXPECT_EQ(Read(root_ + "/data.bin"), "<tracks/>");
    EXPECT_FALSE(Exists(root_ + "/x"));
}

TEST_F(HttpClientTest, ProxiesGetTheCredentialsWhichNoReportShows)
{
    // The proxy answers with the URL it was asked for and the credentials it received, or "none",
    // so the client's proxy settings can be read back.
    LoopbackService proxy({"--proxy"});
    LoopbackService plain({"--store", root_});
    Configure(plain.Url("http"), "");
    const std::string echo = plain.Url("http") + "/echo";
    // A non-boolean passed to ProxyEnableAuth leaves authentication on, as the Basic credentials
    // in the reply show.
    ASSERT_EQ(Lua("Orvane:ProxySetAddr('127.0.0.1', " + std::to_string(proxy.Port()) +
                  ")\n"
                  "Orvane:ProxyEnable(1)\n"
                  "Orvane:ProxyEnableAuth(true)\n"
                  "Orvane:ProxyEnableAuth('not a boolean')\n"
                  "Orvane:ProxySetAuth('player', 's3cret')"),
              "");
    PostAndReceive("/echo");
    EXPECT_EQ(GlobalText("reply"), "proxied " + echo + " with Basic cGxheWVyOnMzY3JldA==");

    // An empty password still sends credentials, made from the user name alone.
    ASSERT_EQ(Lua("Orvane:ProxySetAuth('player', '')"), "");
    PostAndReceive("/echo");
    EXPECT_EQ(GlobalText("reply"), "proxied " + echo + " with Basic cGxheWVyOg==") << "the user name alone";

    ASSERT_EQ(Lua("Orvane:ProxyEnableAuth(false); Orvane:ProxySetAuth('player', 's3cret')"), "");
    PostAndReceive("/echo");
    EXPECT_EQ(GlobalText("reply"), "proxied " + echo + " with none");

    // Mode 3 skips the proxy entirely.
    ASSERT_EQ(Lua("Orvane:ProxyEnable(3)"), "");
    PostAndReceive("/echo");
    EXPECT_EQ(Fields(GlobalText("reply"))["k"], "v") << "mode 3 goes straight to the service";

    // A proxy that is not there.
    ASSERT_EQ(Lua("Orvane:ProxyEnable(1); Orvane:ProxyEnableAuth(true); Orvane:ProxySetAddr('127.0.0.1', '1')"), "");
    PostAndReceive("/echo");
    ASSERT_EQ(Lua("ok = Orvane:Download('" + home_ + "/x', '" + echo + "')"), "");
    EXPECT_FALSE(Global("ok").GetBoolean());
    // Only the post reaches the failure callback; the download's failure shows only as false and
    // in the log.
    EXPECT_EQ(Failures().size(), 1u);
    // The password must appear neither in a failure text nor in the log.
    for (const std::string& failure : Failures())
        EXPECT_EQ(failure.find("s3cret"), std::string::npos) << failure;
    EXPECT_FALSE(log_->lines.empty());
    EXPECT_EQ(CountLogLines("s3cret"), 0u);
}

TEST_F(HttpClientTest, LuaArgumentsOfTheWrongTypeRaiseBadArgument)
{
    // Each call has a missing argument or one of the wrong type, including a string where Receive
    // wants a number; the Lua error must say "bad argument".
    for (const char* call : {"Orvane:SendRequest(5, {})", "Orvane:SendRequest()", "Orvane:Receive('1')",
                             "Orvane:Download('a')", "Orvane:Upload(1, 'u')", "Orvane:ProxyEnable('1')",
                             "Orvane:ProxySetAddr('h')", "Orvane:ProxySetAddr('h', {})", "Orvane:ProxySetAuth('u')"})
        EXPECT_NE(Lua(call).find("bad argument"), std::string::npos) << call;
}
} // namespace
