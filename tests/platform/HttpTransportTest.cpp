/*
 * Runs the curl transport against servers on the local machine and checks what its completions
 * report: status, body, error and calling thread. Most tests follow one path: build a request,
 * send it through a helper that blocks on a future, then examine the response. An HTTP error
 * status counts as an answer, whereas a failed, refused or cancelled transfer counts as an error.
 * Files are served from and saved to temporary folders, and the certificate test starts a TLS
 * server as a child process of its own.
 */
#include "platform/network/CurlHttpTransport.h"
#include "platform/storage/FileManager.h"

#include "support/LocalHttpServer.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using platform::CurlHttpTransport;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpTransport;

namespace {

// Keeps the thread the completion ran on beside the response, so that a test can compare it with
// its own thread.
struct Outcome
{
    HttpResponse mResponse;
    std::thread::id mThread;
};

// Sends and waits for the completion, which must come exactly once.
Outcome sendAndWait(HttpTransport& transport, HttpRequest request)
{
    // Shared with the completion, because a completion arriving after the timeout below must still
    // find a live promise. A second call would make set_value throw, which is how a repeated
    // completion shows itself.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    transport.send(std::move(request), [promise](const HttpResponse& response) {
        promise->set_value(Outcome{response, std::this_thread::get_id()});
    });
    if (future.wait_for(60s) != std::future_status::ready) {
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty outcome handed back.
        ADD_FAILURE() << "no completion";
        return Outcome();
    }
    return future.get();
}

HttpRequest get(const std::string& url)
{
    HttpRequest request;
    request.mUrl = url;
    return request;
}

std::string text(const platform::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(HttpTransport, GetsIntoMemoryOnAWorkerThreadWithAnyStatusAsAnAnswer)
{
    TempDir dir;
    dir.write("descriptor.json", R"({"maps": []})");
    LocalHttpServer server(dir.file(""));
    CurlHttpTransport transport;

    struct Case
    {
        std::string path;
        long status;
        std::string body;
    };
    // The 404 and 500 rows expect success with the server's own page as the body, so callers must
    // look at the status as well as at succeeded(). The redirect row reports the final 200, not
    // the redirect's status.
    const Case cases[] = {
        {"descriptor.json?t=1700000000.5", 200, R"({"maps": []})"},
        {"redirect/descriptor.json", 200, R"({"maps": []})"},
        {"missing.json", 404, "<html>not found</html>"},
        {"status/500", 500, "status 500"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = sendAndWait(transport, get(server.url(c.path)));
        EXPECT_TRUE(outcome.mResponse.succeeded()) << c.path << ": " << outcome.mResponse.mError.mReason;
        EXPECT_EQ(outcome.mResponse.mStatus, c.status) << c.path;
        EXPECT_EQ(text(outcome.mResponse.mBody), c.body) << c.path;
        EXPECT_NE(outcome.mThread, std::this_thread::get_id());
    }
}

TEST(HttpTransport, PostsItsHeadersAndBody)
{
    TempDir dir;
    LocalHttpServer server(dir.file(""));
    CurlHttpTransport transport;
    HttpRequest request = get(server.url("echo"));
    request.mMethod = HttpRequest::ePost;
    request.mHeaders = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Map", "abc"}};
    // The separators and the %20 must come back exactly as written: the transport sends the body
    // as given and does no form encoding of its own.
    const std::string body = "hash=abc&log=x%20y&compress=0";
    request.mBody.assign(body.begin(), body.end());
    const Outcome outcome = sendAndWait(transport, request);
    ASSERT_TRUE(outcome.mResponse.succeeded()) << outcome.mResponse.mError.mReason;
    const nlohmann::json echo = nlohmann::json::parse(text(outcome.mResponse.mBody));
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], body);
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(echo["headers"]["X-Map"], "abc");
}

// A download lands whole at its destination or not at all; an error page never takes the file's place.
TEST(HttpTransport, DownloadsASuccessfulBodyIntoItsFileAndNothingElse)
{
    TempDir dir;
    // The pattern repeats every 256 bytes and takes each byte value once per round, because 7 and
    // 256 share no factor. Zero bytes and values above 127 thus occur throughout, and text
    // handling or a cut at a zero would show.
    std::string archive(300000, '\0');
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = char(i * 7);
    std::filesystem::create_directories(dir.file("served"));
    dir.write("served/mapbundle.zip", archive);
    std::filesystem::create_directories(dir.file("cache"));
    LocalHttpServer server(dir.file("served"));
    CurlHttpTransport transport;

    HttpRequest download = get(server.url("mapbundle.zip"));
    download.mDestinationPath = dir.file("cache/mapbundle.zip");
    Outcome outcome = sendAndWait(transport, download);
    ASSERT_TRUE(outcome.mResponse.succeeded()) << outcome.mResponse.mError.mReason;
    EXPECT_EQ(outcome.mResponse.mStatus, 200);
    // A body that went to the destination file is not also kept in memory.
    EXPECT_TRUE(outcome.mResponse.mBody.empty());
    platform::Bytes written;
    ASSERT_TRUE(platform::readFile(download.mDestinationPath, written));
    EXPECT_EQ(text(written), archive);

    // A 404 keeps its page in memory and leaves the earlier download in place.
    download.mUrl = server.url("missing.zip");
    outcome = sendAndWait(transport, download);
    EXPECT_TRUE(outcome.mResponse.succeeded());
    EXPECT_EQ(outcome.mResponse.mStatus, 404);
    EXPECT_EQ(text(outcome.mResponse.mBody), "<html>not found</html>");
    ASSERT_TRUE(platform::readFile(download.mDestinationPath, written));
    EXPECT_EQ(text(written), archive);

    // Over its limit: refused, the old file kept, no partial file left in the folder.
    download.mUrl = server.url("mapbundle.zip");
    // The archive has 300000 bytes, far over this limit. The destination is still the earlier
    // download, so the listing below shows both that it survived and that nothing was left beside
    // it.
    download.mMaxBodyBytes = 1000;
    outcome = sendAndWait(transport, download);
    EXPECT_EQ(outcome.mResponse.mError.mCode, HttpTransport::eBodyTooLarge);
    std::vector<std::string> names;
    ASSERT_TRUE(platform::contentsOfDirectory(dir.file("cache"), names));
    EXPECT_EQ(names, (std::vector<std::string>{"mapbundle.zip"}));
}

TEST(HttpTransport, RefusesWhatItMustNotFollowOrTake)
{
    TempDir dir;
    LocalHttpServer server(dir.file(""));
    // Kept small so that the bad answers end soon: one second for a stall, and 65536 bytes for a
    // body held in memory, which the endless answer must run into.
    CurlHttpTransport::Limits limits;
    limits.mPolicy.mStallSeconds = 1;
    limits.mMaxMemoryBody = 64 * 1024;
    CurlHttpTransport transport(limits);

    struct Case
    {
        std::string url;
        int error;
    };
    // The expected codes tell apart how a request fails. A file URL given directly is an invalid
    // request, while a redirect to one is a failed transfer, since the first request was a proper
    // one.
    const Case cases[] = {
        // Redirects are bounded, and stay within http and https.
        {server.url("loop"), HttpTransport::eTransferFailed},
        {server.url("tofile"), HttpTransport::eTransferFailed},
        // A body without end, and one that stops coming.
        {server.url("endless"), HttpTransport::eBodyTooLarge},
        {server.url("stall"), HttpTransport::eTransferFailed},
        {"file:///etc/passwd", HttpTransport::eInvalidRequest},
        {"", HttpTransport::eInvalidRequest},
        // Nobody listens there (the server's port, after it ended, is not reusable in time; port 1 is safe).
        {"http://127.0.0.1:1/", HttpTransport::eTransferFailed},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = sendAndWait(transport, get(c.url));
        EXPECT_FALSE(outcome.mResponse.succeeded()) << c.url;
        EXPECT_EQ(outcome.mResponse.mError.mDomain, HttpTransport::mscErrorDomain) << c.url;
        EXPECT_EQ(outcome.mResponse.mError.mCode, c.error) << c.url << ": " << outcome.mResponse.mError.mReason;
        EXPECT_TRUE(outcome.mResponse.mBody.empty()) << c.url;
        // Well below the helper's wait of 60 seconds, so a limit that works but far too slowly
        // fails here too.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << c.url;
    }
}

// A server that drips its answer (2 bytes every half second) passes the stall rule of 1 byte a second; the
// deadline and the lowest speed end it, and honest answers still come under the same limits.
TEST(HttpTransport, DeadlinesAndTheLowestSpeedEndADrippingAnswer)
{
    TempDir dir;
    dir.write("descriptor.json", R"({"maps": []})");
    LocalHttpServer server(dir.file(""));
    CurlHttpTransport::Limits limits;
    limits.mPolicy.mStallSeconds = 1;
    // Turns off the transport's own deadline, so that in the cases using this transport only the
    // request's rules can end the drip.
    limits.mDeadlineSeconds = 0;
    CurlHttpTransport transport(limits);
    CurlHttpTransport::Limits shortDeadline = limits;
    shortDeadline.mDeadlineSeconds = 2;
    CurlHttpTransport deadlineTransport(shortDeadline);

    struct Case
    {
        const char* name;
        HttpTransport* transport;
        std::string path;
        long deadline;
        long lowSpeedBytes;
        long lowSpeedSeconds;
        bool toFile;
        bool succeeds;
    };
    // Each dripping case sets a single rule besides the stall rule. At about 4 bytes a second the
    // drip stays under 100 for the one second allowed. In the third case the request gives no
    // deadline and the transport's 2 seconds apply.
    const Case cases[] = {
        {"the request's deadline", &transport, "drip/descriptor.json", 2, 0, 0, false, false},
        {"the request's lowest speed", &transport, "drip/descriptor.json", 0, 100, 1, false, false},
        {"the transport's deadline", &deadlineTransport, "drip/descriptor.json", 0, 0, 0, false, false},
        {"a download's deadline", &transport, "drip/descriptor.json", 2, 0, 0, true, false},
        {"an honest answer within both", &transport, "descriptor.json", 1, 100, 1, false, true},
        {"an honest download within both", &transport, "descriptor.json", 1, 100, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = get(server.url(c.path));
        request.mDeadlineSeconds = c.deadline;
        request.mLowSpeedBytesPerSecond = c.lowSpeedBytes;
        request.mLowSpeedSeconds = c.lowSpeedSeconds;
        if (c.toFile)
            request.mDestinationPath = dir.file("copy.json");
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = sendAndWait(*c.transport, std::move(request));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.mResponse.succeeded(), c.succeeds) << outcome.mResponse.mError.mReason;
        if (c.succeeds) {
            EXPECT_EQ(outcome.mResponse.mStatus, 200);
            // The checks below are for failures only.
            continue;
        }
        EXPECT_EQ(outcome.mResponse.mError.mCode, HttpTransport::eTransferFailed);
        EXPECT_TRUE(outcome.mResponse.mBody.empty());
        // Without these rules the answer ran for the server's whole minute.
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, 10s);
    }
    platform::Bytes copy;
    // Both download cases name this file. The one that is cut off runs first, so the content read
    // here is that of the last, complete download.
    ASSERT_TRUE(platform::readFile(dir.file("copy.json"), copy));
    EXPECT_EQ(text(copy), R"({"maps": []})");
}

// An https peer whose certificate nobody vouches for is refused.
TEST(HttpTransport, VerifiesCertificates)
{
    TempDir dir;
    const std::string key = dir.file("key.pem");
    const std::string certificate = dir.file("cert.pem");
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                             key + " -out " + certificate + " >/dev/null 2>&1";
    // The shell's output is discarded, so the exit status is the only sign of whether the key and
    // certificate were made.
    if (std::system(make.c_str()) != 0)
        QX_SKIP_OR_FAIL_WITHOUT("openssl", "`openssl req` made no test certificate; install openssl");
    // Port 0 lets the system choose a free port, which the script prints for the test to read. The
    // flush matters because output to a pipe is buffered and would otherwise stay in the child. A
    // side thread reads standard input to its end and then exits the process, since serve_forever
    // does not return.
    const std::string script = dir.write("tls_server.py", R"(
import http.server, ssl, sys, threading, os
server = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server.serve_forever()
)");
    // Started as the local HTTP server is: it ends when its standard input closes, and is ended by its id.
    int toServer[2];
    int fromServer[2];
    ASSERT_EQ(pipe(toServer), 0);
    ASSERT_EQ(pipe(fromServer), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        // The child must drop its copy of the writing end; while it held one, its own standard
        // input would not reach an end when the parent closes its side.
        close(toServer[1]);
        close(fromServer[0]);
        execlp("python3", "python3", script.c_str(), certificate.c_str(), key.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when python3 could not be started. _exit leaves without running the test
        // program's exit handlers in the child.
        _exit(127);
    }
    close(toServer[0]);
    // With the parent's copy closed, the read below meets the end of the stream if the child dies
    // before printing a port, rather than waiting for good.
    close(fromServer[1]);
    FILE* output = fdopen(fromServer[0], "r");
    int port = 0;
    // Blocks until the script has printed its port, by which time the socket is listening, so the
    // request needs no retries or sleep.
    const bool started = output && std::fscanf(output, "%d", &port) == 1 && port > 0;
    if (started) {
        CurlHttpTransport transport;
        const Outcome outcome = sendAndWait(transport, get("https://127.0.0.1:" + std::to_string(port) + "/"));
        EXPECT_EQ(outcome.mResponse.mError.mCode, HttpTransport::eTransferFailed)
            << outcome.mResponse.mError.mReason;
        // Zero means that no HTTP answer was taken: the connection ended at the certificate check,
        // before any status could arrive.
        EXPECT_EQ(outcome.mResponse.mStatus, 0);
    }
    close(toServer[1]);
    kill(pid, SIGTERM);
    // Collects the child so that it does not remain as a zombie. The closed input and the signal
    // before it make sure that this wait ends.
    waitpid(pid, nullptr, 0);
    if (output)
        std::fclose(output);
    // Checked last because a failed ASSERT leaves the test at once, and the child and the pipes
    // have to be cleaned up first.
    ASSERT_TRUE(started) << "the TLS server did not start";
}

TEST(HttpTransport, ShuttingDownCompletesRunningAndWaitingRequestsAsCancelled)
{
    TempDir dir;
    LocalHttpServer server(dir.file(""));
    CurlHttpTransport::Limits limits;
    // With a single worker, the first slow request occupies it and the other two stay in the
    // queue, so one shutdown covers both kinds.
    limits.mWorkers = 1;
    auto transport = std::make_unique<CurlHttpTransport>(limits);
    std::vector<std::future<HttpResponse>> results;
    for (const char* path : {"slow", "slow", "agent"}) {
        auto promise = std::make_shared<std::promise<HttpResponse>>();
        results.push_back(promise->get_future());
        transport->send(get(server.url(path)), [promise](const HttpResponse& r) { promise->set_value(r); });
    }
    // Gives the worker time to take up the first request, so that the shutdown meets a transfer
    // under way.
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    transport.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    for (std::future<HttpResponse>& result : results) {
        // A wait of zero seconds accepts only results that are already there: every completion
        // must have run before the transport's destructor returned.
        ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
        EXPECT_EQ(result.get().mError.mCode, HttpTransport::eCancelled);
    }
}
