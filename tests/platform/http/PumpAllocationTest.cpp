/*
 * Counts heap allocations during a hundred pumps in each waiting state: no request at all, a
 * server that holds back its body, and scripted answers not yet due. Requests are created outside
 * the counted stretch, because only pump() has to do without allocating.
 */
#include "platform/http/CurlHttpClient.h"

#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

#include <chrono>
#include <thread>

#include "tests/platform/http/TestServer.h"

namespace host {
namespace {

// pump() runs every frame, so neither an idle client nor one waiting on a silent server may allocate.
TEST(HttpClientPumpTest, PumpDoesNotAllocateWhileNothingArrives) {
    test::TestServer server;
    CurlHttpClient client;
    EXPECT_EQ(testing_support::allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);

    const auto request = client.get(server.url("/hold/quiet"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Pumps until the server has reached its wait, so that connecting and sending the request,
    // which may allocate, are over before the counting starts.
    while (server.heldCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.heldCount(), 1);
    EXPECT_EQ(testing_support::allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);
    EXPECT_FALSE(request->isDone());
}

TEST(HttpClientPumpTest, PumpDoesNotAllocateWhileScriptedAnswersWait) {
    CurlHttpClient client;
    // Due after 1000 pumps, so the 100 counted ones never deliver it.
    client.script("http://geo.example/slow", HttpScript::answer("late", 1000));
    client.script("http://geo.example/never", HttpScript::silence());
    const auto slow = client.get("http://geo.example/slow");
    const auto never = client.get("http://geo.example/never");
    EXPECT_EQ(testing_support::allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);
    EXPECT_FALSE(slow->isDone());
    EXPECT_FALSE(never->isDone());
}

}  // namespace
}  // namespace host
