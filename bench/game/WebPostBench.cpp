// 200 form posts and their replies against a loopback server thread: the game's
// client (multi handle, checksums of the six data files, replies by id) against
// the same posts made with raw libcurl easy handles and curl_mime.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Option.h"
#include "core/SYS/Thread.h"
#include "game/web/HttpClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
namespace fs = std::filesystem;

constexpr int kPosts = 200;
// Index i of this table pairs with index i of kChecksumFields: the checksum of kDataFiles[i] is
// posted under kChecksumFields[i]. Both tables need the same length and order.
const char* const kDataFiles[] = {"Inventory/Definitions.xml",  "Levels/Level1.xml",
                                  "Levels/Definitions.xml",     "Levels/ExtendDefinitions.xslt",
                                  "Levels/DefinitionsMaya.xml", "Levels/tracks.xml"};
const char* const kChecksumFields[] = {"crc_inventorydef", "crc_level1",       "crc_leveldef",
                                       "crc_levelextdef",  "crc_levelmayadef", "crc_leveltracks"};
const std::vector<Orvane::HttpClient::Field> kFields = {
    {"player", "ann"}, {"track", "3"}, {"time", "81.250000"}, {"avatar", "runner"}};

// Answers every request on its own connection with a short text, one at a time.
class LoopbackServer : public SYS_Thread
{
public:
    LoopbackServer()
    {
        // The address's port is left at zero, so the kernel picks a free port and getsockname
        // reads it back. If any of these calls fails, the thread never starts and port_ stays 0.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        Start();
    }
    ~LoopbackServer() override
    {
        // The flag is set before the shutdown. When accept then fails, Run sees the flag and
        // leaves its loop, and Join waits for that before the listener is closed.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        Join();
        ::close(listener_);
    }

    void Run() override
    {
        while (!stopping_)
        {
            const int connection = ::accept(listener_, nullptr, nullptr);
            // A failed accept goes back to check stopping_ rather than ending the loop.
            if (connection < 0)
                continue;
            Answer(connection);
            ::close(connection);
        }
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Reads the head and the body its Content-Length announces, then answers.
    static void Answer(int connection)
    {
        std::string request;
        // wanted stays npos until the head is complete and holds a Content-Length. It then becomes
        // the head's end plus 4 plus the announced length: a head ending at offset 200 with
        // "Content-Length: 900" gives 1104. The 16 skips "Content-Length: ".
        size_t wanted = std::string::npos;
        char buffer[16384];
        while (request.size() < wanted)
        {
            const ssize_t count = ::read(connection, buffer, sizeof buffer);
            // A closed or failed connection ends the request without a reply.
            if (count <= 0)
                return;
            request.append(buffer, static_cast<size_t>(count));
            const size_t headEnd = request.find("\r\n\r\n");
            const size_t length = request.find("Content-Length: ");
            if (headEnd != std::string::npos && length != std::string::npos && length < headEnd)
                wanted = headEnd + 4 + std::strtoul(request.c_str() + length + 16, nullptr, 10);
        }
        // The body "recorded" is the 8 bytes announced, and "Connection: close" makes every post
        // open a new connection. The - 1 drops the array's terminating NUL.
        static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nrecorded";
        benchmark::DoNotOptimize(::write(connection, kReply, sizeof kReply - 1));
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
};

// A data folder with the six checksum files, the current folder (on the disk file system)
// while it lives.
class DataFolder
{
public:
    // saved_ is declared before folder_, so it is set first. Each file holds 4096 'd' bytes
    // followed by its own path, which gives each file a different checksum.
    DataFolder() : saved_(fs::current_path()), folder_(fs::temp_directory_path() / "zeph-web-bench")
    {
        for (const char* file : kDataFiles)
        {
            fs::create_directories((folder_ / file).parent_path());
            std::ofstream(folder_ / file, std::ios::binary) << std::string(4096, 'd') << file;
        }
        fs::current_path(folder_);
        SYS::InitializeFileSystem();
    }
    ~DataFolder()
    {
        // Teardown runs in reverse: the file system is released before the old folder returns. The
        // error_code overload keeps a failed removal from throwing in a destructor.
        SYS_DiskFileSystem::Release();
        fs::current_path(saved_);
        std::error_code error;
        fs::remove_all(folder_, error);
    }

private:
    fs::path saved_;
    fs::path folder_;
};

void Posts_ours(benchmark::State& state)
{
    // The folder is built before the server and the client, so it is destroyed after them and
    // stays current for the whole run.
    DataFolder data;
    LoopbackServer server;
    Orvane::HttpClient client;
    // The file is written into the data folder, the current path, and points BaseUrl at the
    // server's chosen port.
    std::ofstream("web.cfg") << "[General]\nBaseUrl = \"" << server.Url() << "\"\n";
    SYS_Option configuration;
    configuration.Open("web.cfg");
    client.ReadConfiguration(configuration);
    std::string reply;
    for (auto _ : state)
        for (int post = 0; post < kPosts; ++post)
            if (!client.TakeReply(client.Post("/scores", kFields), reply))
                state.SkipWithError("no reply");
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(Posts_ours)->Name("WebPosts/ours")->Unit(benchmark::kMillisecond);

// This is libcurl's write callback. It appends every byte it gets, and returning size * count
// reports them all as taken; a smaller count would abort the transfer.
size_t AppendReply(char* data, size_t size, size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// zlib's CRC-32 of a whole file in uppercase hexadecimal, empty when it cannot be read.
std::string FileChecksum(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    char text[16];
    // The crc32 call with Z_NULL gives the starting value for the checksum. %lX writes at most 8
    // uppercase hex digits with no leading zeros, which fits in 16 chars.
    std::snprintf(text, sizeof text, "%lX",
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    return text;
}

void Posts_reference(benchmark::State& state)
{
    DataFolder data;
    LoopbackServer server;
    curl_global_init(CURL_GLOBAL_ALL);
    const std::string url = server.Url() + "/scores";
    // An "Expect:" header with no value removes the "Expect: 100-continue" that libcurl may add to
    // a POST. The server never sends a 100 response.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (auto _ : state)
        for (int post = 0; post < kPosts; ++post)
        {
            // Each post builds a new handle and form and reads all six checksums from disk again,
            // so the per-post work matches the client's full path.
            CURL* transfer = curl_easy_init();
            curl_mime* form = curl_mime_init(transfer);
            for (const auto& [name, content] : kFields)
            {
                curl_mimepart* part = curl_mime_addpart(form);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, content.data(), content.size());
            }
            for (size_t i = 0; i < std::size(kDataFiles); ++i)
            {
                curl_mimepart* part = curl_mime_addpart(form);
                curl_mime_name(part, kChecksumFields[i]);
                curl_mime_data(part, FileChecksum(kDataFiles[i]).c_str(), CURL_ZERO_TERMINATED);
            }
            std::string reply;
            curl_easy_setopt(transfer, CURLOPT_URL, url.c_str());
            curl_easy_setopt(transfer, CURLOPT_MIMEPOST, form);
            curl_easy_setopt(transfer, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(transfer, CURLOPT_WRITEFUNCTION, AppendReply);
            curl_easy_setopt(transfer, CURLOPT_WRITEDATA, &reply);
            // A 20-second limit stops one stuck post from hanging the run.
            curl_easy_setopt(transfer, CURLOPT_TIMEOUT, 20L);
            // An empty reply also counts as a failure, even when the transfer itself succeeded.
            if (curl_easy_perform(transfer) != CURLE_OK || reply.empty())
                state.SkipWithError("no reply");
            curl_easy_cleanup(transfer);
            curl_mime_free(form);
        }
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(Posts_reference)->Name("WebPosts/reference")->Unit(benchmark::kMillisecond);
} // namespace
