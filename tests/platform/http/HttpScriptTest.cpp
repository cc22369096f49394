/*
 * Drives the HttpClient base class with prepared answers, looked up by URL, so no server or clock
 * is involved and time is counted in pumps. A test calls script() before get(), then pumps until
 * the request has its text or error. Scheme check, body limit, pending count and cancellation are
 * expected to behave as they do for real transfers.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr const char* kUrl = "http://geo.example/json";

// Pumps until the request is done, at most `limit` times; the number of pumps taken, or 0.
std::size_t pumpsUntilDone(HttpClient& client, const HttpRequest& request, std::size_t limit = 20) {
    // Counting from 1 keeps 0 free to mean that the limit ran out: an answer scripted for three
    // pumps returns 3.
    for (std::size_t n = 1; n <= limit; ++n) {
        client.pump();
        if (request.isDone()) return n;
    }
    return 0;
}

TEST(HttpScriptTest, ScriptedAnswersArriveAfterTheirPumps) {
    struct Case {
        const char* name;
        HttpScript script;
        std::size_t pumps;  // 0: still pending after the limit
        const char* error;
        const char* text;
    };
    // An answer without a pump count is due on the first pump. With the 32-byte limit set below,
    // 33 bytes fail and 32 still pass.
    const Case cases[] = {
        {"success on the next pump", HttpScript::answer("{\"countryCode\":\"FR\"}"), 1, "", "{\"countryCode\":\"FR\"}"},
        {"success after three pumps", HttpScript::answer("ok", 3), 3, "", "ok"},
        {"failure", HttpScript::failure("Couldn't connect to server", 2), 2, "Couldn't connect to server", ""},
        {"never answered", HttpScript::silence(), 0, "", ""},
        {"body over the limit", HttpScript::answer(std::string(33, 'x')), 1, "Response too large", ""},
        {"body at the limit", HttpScript::answer(std::string(32, 'x')), 1, "", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, since all of them script the same URL.
        HttpClient client({.maxBodyBytes = 32});
        client.script(kUrl, c.script);
        const auto request = client.get(kUrl);
        EXPECT_FALSE(request->isDone());
        EXPECT_EQ(pumpsUntilDone(client, *request), c.pumps);
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->text(), c.text);
        // The silent case is the one that expects 0 pumps, and its request is still open after the
        // twenty tried.
        EXPECT_EQ(client.pendingCount(), c.pumps == 0 ? 1u : 0u);
    }
}

TEST(HttpScriptTest, ScriptedClientStaysOffline) {
    HttpClient client;
    client.script(kUrl, HttpScript::answer("first"));
    // Scripting a URL again replaces its earlier answer, so "second" is what arrives below.
    client.script(kUrl, HttpScript::answer("second"));

    const auto scripted = client.get(kUrl);
    // This URL has no script. It stays pending like the others and fails on the next pump with a
    // host name error, although its address is numeric and needs no lookup.
    const auto other = client.get("http://127.0.0.1:1/json");
    const auto refused = client.get("file:///etc/passwd");
    EXPECT_TRUE(refused->isDone());
    EXPECT_EQ(refused->error(), "Unsupported protocol");
    EXPECT_EQ(client.pendingCount(), 2u);

    client.pump();
    EXPECT_EQ(scripted->text(), "second");
    EXPECT_EQ(other->error(), "Couldn't resolve host name");
}

TEST(HttpScriptTest, DroppingOneScriptedRequestLeavesTheOthers) {
    HttpClient client;
    // a and b are due on the second pump and c on the first, so b can be dropped after c has
    // finished and while a is still waiting.
    client.script("http://a.example/", HttpScript::answer("a", 2));
    client.script("http://b.example/", HttpScript::answer("b", 2));
    client.script("http://c.example/", HttpScript::answer("c"));
    auto a = client.get("http://a.example/");
    auto b = client.get("http://b.example/");
    auto c = client.get("http://c.example/");

    client.pump();
    EXPECT_EQ(c->text(), "c");
    b.reset();
    EXPECT_EQ(client.pendingCount(), 1u);
    client.pump();
    EXPECT_EQ(a->text(), "a");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(HttpScriptTest, ClientGoneCancelsScriptedRequests) {
    auto client = std::make_unique<HttpClient>();
    client->script(kUrl, HttpScript::silence());
    const auto request = client->get(kUrl);
    client->pump();
    client.reset();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "Request cancelled");
}

}  // namespace
}  // namespace host
