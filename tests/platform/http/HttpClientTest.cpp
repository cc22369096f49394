/*
 * Runs CurlHttpClient against a real local server and checks how requests end: their error, status
 * and text, and the client's pending count. Tests start requests with get(), drive them through
 * pumpUntil() or pumpUntilDone(), and read the result afterwards. Where a request is dropped or
 * its client destroyed midway, the test first waits for the server's held count, so that the
 * transfer is known to be under way. Calling release() then lets the server write, and its record
 * of failed writes shows which connections the client closed.
 */
#include "platform/http/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/platform/http/TestServer.h"
#include "tests/support/LateAcceptPort.h"

namespace host {
namespace {

using test::ClosedPort;
using test::TestServer;

// The server is real, so the client is pumped against the real clock, bounded by a few seconds.
template <class Condition>
bool pumpUntil(HttpClient& client, Condition condition) {
    // The steady clock doesn't follow changes of the system time, so the five seconds stay five
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        client.pump();
        if (condition()) return true;
        // Gives the server's threads time to run and keeps this loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last look after the deadline, because the condition may have come true during the final
    // sleep.
    return condition();
}

// Callers assert the result before reading the request: false means it was still open after five
// seconds.
bool pumpUntilDone(HttpClient& client, const HttpRequest& request) {
    return pumpUntil(client, [&] { return request.isDone(); });
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// /sized/1024 just fits and /sized/1025 is one byte over, so these two cases pin the limit as
// inclusive.
constexpr std::size_t kLimit = 1024;

class HttpClientTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so a release() or a held count can't carry over
    // into the next one.
    TestServer server;
};

struct AnswerCase {
    const char* path;
    const char* error;  // "" when the request succeeds
    std::string text;   // expected body on success
};

TEST_F(HttpClientTest, AnswersBecomeTextOrErrors) {
    // The 418 row expects the bare number, while 404, 500 and 302 come with a phrase. In the
    // failing rows the text stays empty even if the server sent a body.
    const AnswerCase cases[] = {
        {"/json", "", R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})"},
        {"/status/204", "", ""},
        {"/status/404", "HTTP 404 Not Found", ""},
        {"/status/500?size=20", "HTTP 500 Internal Server Error", ""},
        {"/status/418", "HTTP 418", ""},
        // An error page larger than the limit is still reported by its status.
        {"/status/404?size=100000", "HTTP 404 Not Found", ""},
        // Redirects are not followed, least of all to another scheme.
        {"/redirect", "HTTP 302 Found", ""},
        {"/sized/1024", "", std::string(kLimit, 'x')},
        {"/sized/1025", "Response too large", ""},
        // No Content-Length: only the running count can stop it.
        {"/endless", "Response too large", ""},
    };
    // One client takes all the cases in turn, which also shows that a failed or cut-off answer
    // leaves it usable for the next request.
    CurlHttpClient client({.maxBodyBytes = kLimit});
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto request = client.get(server.url(c.path));
        // get() returns before the answer is in, even with a server on the same machine; the
        // pumping below brings it.
        EXPECT_FALSE(request->isDone());
        EXPECT_EQ(client.pendingCount(), 1u);
        ASSERT_TRUE(pumpUntilDone(client, *request));
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->hasError(), *c.error != '\0');
        EXPECT_EQ(request->text(), c.text);
        EXPECT_EQ(client.pendingCount(), 0u);
    }
    // Reporting the error isn't enough: the client must also close the connection. The server
    // notices that through a failed write, which can come a little later than the request's end,
    // hence the wait.
    EXPECT_TRUE(server.waitUntilEndlessCut());
}

TEST_F(HttpClientTest, OnlyWebSchemesStartATransfer) {
    struct SchemeCase {
        std::string url;
        bool refused;
    };
    // Most of the refused URLs point at the server's live port, so that the refusal can be put
    // down to the scheme and not to a port where nobody listens.
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    const SchemeCase cases[] = {
        {"file:///etc/passwd", true},
        {"ftp://" + hostPort + "/json", true},
        {"gopher://" + hostPort + "/", true},
        {"dict://" + hostPort + "/", true},
        {"", true},
        // curl alone would guess http:// for a bare host.
        {hostPort + "/json", true},
        {" http://" + hostPort + "/json", true},
        {"HTTP://" + hostPort + "/json", false},
        {"Https://" + hostPort + "/json", false},
    };
    CurlHttpClient client;
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.url);
        const auto request = client.get(c.url);
        if (c.refused) {
            // A refused URL is finished inside get(), without any pump, and doesn't count as
            // pending.
            EXPECT_TRUE(request->isDone());
            EXPECT_EQ(request->error(), "Unsupported protocol");
            EXPECT_EQ(request->text(), "");
            EXPECT_EQ(client.pendingCount(), 0u);
        } else {
            EXPECT_EQ(client.pendingCount(), 1u);
            ASSERT_TRUE(pumpUntilDone(client, *request));
            // Only the scheme check matters here, so how the transfer itself ends is left open; it
            // may fail for another reason.
            EXPECT_NE(request->error(), "Unsupported protocol");
        }
    }
}

TEST(HttpClientFailureTest, RefusedConnectionIsAnError) {
    const ClosedPort closed;
    CurlHttpClient client;
    const auto request = client.get("http://127.0.0.1:" + std::to_string(closed.port()) + "/json");
    ASSERT_TRUE(pumpUntilDone(client, *request));
    EXPECT_EQ(request->error(), "Couldn't connect to server");
    EXPECT_EQ(request->text(), "");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, StatusAndExtraHeaderLines) {
    CurlHttpClient client;
    struct Case {
        std::string path;
        std::vector<std::string> headers;
        long status;
        std::string text;
    };
    // The /header/ route sends back the value it received, so status 200 with an empty text means
    // the header never arrived. In the last row the server is asked for X-Extra: had the line been
    // sent in two, the text would be "injected".
    const Case cases[] = {
        {"/json", {}, 200, R"({"countryCode":"DE","longitude":"13.4","latitude":"52.5",})"},
        {"/status/404", {}, 404, ""},
        {"/header/X-Api-Key", {"X-Api-Key: s3cret"}, 200, "s3cret"},
        {"/header/X-Api-Key", {}, 200, ""},
        // A header line with a line break in it is left out, not sent in two.
        {"/header/X-Extra", {"X-Api-Key: a\r\nX-Extra: injected"}, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto request = client.get(server.url(c.path), c.headers);
        // The status is 0 until an answer has come in. The refused connection at the end never
        // gets one and so keeps 0.
        EXPECT_EQ(request->status(), 0);
        ASSERT_TRUE(pumpUntilDone(client, *request));
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->text(), c.text);
    }
    const ClosedPort closed;
    const auto refused = client.get("http://127.0.0.1:" + std::to_string(closed.port()) + "/json");
    ASSERT_TRUE(pumpUntilDone(client, *refused));
    EXPECT_EQ(refused->status(), 0);
}

// A connection that takes long to set up is the game's to give up on, not the client's: by default
// the client waits far beyond the 8 s a caller waits, and only its configured safety net ends it.
TEST(HttpClientSafetyNetTest, LateConnectionLastsUntilTheConfiguredLimit) {
    // The defaults are checked as numbers, because sitting them out would take a minute or more.
    EXPECT_GE(HttpLimits{}.connectTimeoutMs, 60'000);
    EXPECT_GE(HttpLimits{}.totalTimeoutMs, HttpLimits{}.connectTimeoutMs);

    testing_support::LateAcceptPort late(R"({"countryCode":"DE",})");
    late.openAfter(std::chrono::milliseconds(300));
    // 4000 ms leaves ample room for the 300 ms delay, yet is less than the five seconds of
    // pumpUntil(), so a stuck transfer would show up as the client's own timeout.
    CurlHttpClient patient({.connectTimeoutMs = 4000, .totalTimeoutMs = 4000});
    const auto begun = std::chrono::steady_clock::now();
    const auto request = patient.get(late.url("/json"));
    ASSERT_TRUE(pumpUntilDone(patient, *request));
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(300)) << "set up late";
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), R"({"countryCode":"DE",})");

    // Without openAfter() this connection is not expected to be set up, so the 300 ms connect
    // limit has to end it well before the 4000 ms total. An answered count of 0 confirms that no
    // request was served.
    testing_support::LateAcceptPort never;
    CurlHttpClient strict({.connectTimeoutMs = 300, .totalTimeoutMs = 4000});
    const auto cut = strict.get(never.url("/json"));
    ASSERT_TRUE(pumpUntilDone(strict, *cut));
    EXPECT_EQ(cut->error(), "Timeout was reached");
    EXPECT_EQ(never.answered(), 0);
}

TEST_F(HttpClientTest, SlowServerRunsIntoTheTotalTimeout) {
    // /slow holds its answer for up to ten seconds and the connect limit is ten times the total
    // one, so it is the 200 ms total limit that ends this request.
    CurlHttpClient client({.connectTimeoutMs = 2000, .totalTimeoutMs = 200});
    const auto request = client.get(server.url("/slow"));
    ASSERT_TRUE(pumpUntilDone(client, *request));
    EXPECT_EQ(request->error(), "Timeout was reached");
    EXPECT_EQ(request->text(), "");
}

// Lifetimes in any order: a dropped request leaves the others alone and its late answer goes nowhere.
TEST_F(HttpClientTest, DroppedRequestIsAbortedAndItsLateAnswerIgnored) {
    CurlHttpClient client;
    auto dropped = client.get(server.url("/hold/dropped"));
    const auto kept = client.get(server.url("/hold/kept"));
    // Both answers must have reached their wait before one is dropped. Otherwise the server might
    // never get to write to the dropped connection, and waitUntilGone() would run out.
    ASSERT_TRUE(pumpUntil(client, [&] { return server.heldCount() == 2; }));

    // Giving up the handle takes the request off the pending count at once, with no pump in
    // between.
    dropped.reset();
    EXPECT_EQ(client.pendingCount(), 1u);
    // The bodies are written only from here on: the dropped one meets a closed connection, the
    // kept one arrives whole, 40 pieces of 5 bytes.
    server.release();

    ASSERT_TRUE(pumpUntilDone(client, *kept));
    EXPECT_EQ(kept->error(), "");
    EXPECT_EQ(kept->text(), repeated("held-", TestServer::heldPieces));
    EXPECT_TRUE(server.waitUntilGone("dropped"));
    EXPECT_FALSE(server.isGone("kept"));
    client.pump();
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, RequestDroppedBeforeAnyPumpLeavesNothingPending) {
    CurlHttpClient client;
    // The handle is gone before the transfer was ever pumped; the pump at the end must cope with
    // that.
    client.get(server.url("/json")).reset();
    EXPECT_EQ(client.pendingCount(), 0u);
    client.pump();
}

TEST_F(HttpClientTest, ClientDestroyedFirstCancelsPendingRequests) {
    auto client = std::make_unique<CurlHttpClient>();
    const auto finished = client->get(server.url("/json"));
    ASSERT_TRUE(pumpUntilDone(*client, *finished));
    const auto pending = client->get(server.url("/hold/orphan"));
    ASSERT_TRUE(pumpUntil(*client, [&] { return server.heldCount() == 1; }));

    // Both handles outlive the client and must stay readable: the held request turns into a
    // cancelled one, the finished one is left as it was.
    client.reset();

    EXPECT_TRUE(pending->isDone());
    EXPECT_EQ(pending->error(), "Request cancelled");
    EXPECT_EQ(pending->text(), "");
    // An answer already in keeps its text.
    EXPECT_EQ(finished->error(), "");
    EXPECT_FALSE(finished->text().empty());
    server.release();
    EXPECT_TRUE(server.waitUntilGone("orphan"));
}

}  // namespace
}  // namespace host
